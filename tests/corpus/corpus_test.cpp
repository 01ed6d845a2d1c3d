// Conformance over the corpus: every file of one format folder is read through IMPORTBITMAP and
// compared with its MANIFEST.tsv row: accepted with the digest of its RGB pixels (top row
// first), or refused with the expected code. "reject(-4)?" takes -4 or the reference picture.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "sha256.h"

namespace {

// Fields stay as text, so sizes are compared as strings. A "-" in strRefPpm means that the row has
// no reference picture.
struct ManifestRow {
    std::string strPath, strFormat, strWidth, strHeight, strSha, strExpected, strRefPpm;
};

// Empty fields between tabs are kept, but one after a final tab is lost: "a\tb\t" gives two
// fields. A row whose last column is empty therefore comes out one short and is reported. An empty
// line gives no fields at all.
std::vector<std::string> SplitTabs(const std::string& str) {
    std::vector<std::string> fields;
    std::stringstream ss(str);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    return fields;
}

// A manifest that cannot be opened gives an empty list; the callers turn that into a failure.
// Blank lines stay in the list as empty rows, so index i is always line i + 1 of the file.
std::vector<std::vector<std::string>> ReadManifestLines() {
    std::ifstream in(std::string(LUMIVANE_CORPUS) + "/MANIFEST.tsv");
    std::vector<std::vector<std::string>> lines;
    std::string strLine;
    while (std::getline(in, strLine)) lines.push_back(SplitTabs(strLine));
    return lines;
}

constexpr size_t kManifestColumns = 10;

// The rows of one format folder; a row that lacks fields is a fault, never skipped.
std::vector<ManifestRow> ReadManifest(const std::string& strFolder) {
    const std::vector<std::vector<std::string>> lines = ReadManifestLines();
    std::vector<ManifestRow> rows;
    for (size_t i = 1; i < lines.size(); i++) {
        const std::vector<std::string>& f = lines[i];
        // rfind with position 0 tests only for a prefix. The added slash keeps the folder "bmp"
        // from also taking paths such as "bmp-array/x". The empty test must come first, because a
        // blank line has no f[0].
        if (f.empty() || f[0].rfind(strFolder + "/", 0) != 0) continue;
        if (f.size() != kManifestColumns) {
            ADD_FAILURE() << "MANIFEST.tsv line " << i + 1 << " has " << f.size() << " fields";
            continue;
        }
        // The indexes are manifest columns and must follow the member order of ManifestRow;
        // columns 2, 5 and 8 are not used.
        rows.push_back({f[0], f[1], f[3], f[4], f[6], f[7], f[9]});
    }
    return rows;
}

bool EndsWith(const std::string& str, char c) { return !str.empty() && str.back() == c; }

// The RGB bytes of the picture, top row first.
std::vector<uint8_t> RgbTopDown(const BITMAPDATAHEADER* pbmd) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    std::vector<uint8_t> rgb;
    rgb.reserve((size_t)cx * cy * 3);
    // Rows are stored bottom up, so the walk starts at the last one. The test comes before the
    // decrement, which lets an unsigned y reach row 0 without wrapping: cy = 3 visits 2, 1, 0.
    for (ULONG y = cy; y-- > 0;) {
        const BYTE* pbRow = BlockPixels(pbmd) + (size_t)y * Stride(cx);
        for (ULONG x = 0; x < cx; x++) {
            // Relies on BlockFault having checked the index against the palette; PictureFault
            // calls it first.
            const RGB2& c = pbmd->argbColor[pbRow[x]];
            rgb.insert(rgb.end(), {c.bRed, c.bGreen, c.bBlue});
        }
    }
    return rgb;
}

std::string Digest(const std::vector<uint8_t>& rgb) {
    Sha256 sha;
    sha.Update(rgb.data(), rgb.size());
    return sha.HexDigest();
}

// The RGB bytes of a binary PPM with maximum value 255, or nothing.
std::vector<uint8_t> ReadPpmPixels(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::string strMagic;
    unsigned cx = 0, cy = 0, uMax = 0;
    in >> strMagic >> cx >> cy >> uMax;
    // Extraction stops right after the maximum value. This drops the single separator byte;
    // without it every colour byte would be shifted by one.
    in.get();
    if (strMagic != "P6" || uMax != 255) return {};
    std::vector<uint8_t> rgb((size_t)cx * cy * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), (std::streamsize)rgb.size());
    // A file with too few pixel bytes sets the stream's fail state, so a truncated reference
    // yields nothing rather than a picture padded with zeros.
    return in ? rgb : std::vector<uint8_t>{};
}

// Where the decoded pixels first differ from the reference picture, to help find the fault.
std::string FirstDifference(const std::vector<uint8_t>& rgb, const ManifestRow& row, ULONG cx) {
    if (row.strRefPpm == "-") return "";
    const std::vector<uint8_t> ref = ReadPpmPixels(std::string(LUMIVANE_CORPUS) + "/" + row.strRefPpm);
    if (ref.size() != rgb.size()) return "; the reference picture has another size";
    size_t cDiffering = 0, iFirst = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        if (rgb[i] == ref[i] && rgb[i + 1] == ref[i + 1] && rgb[i + 2] == ref[i + 2]) continue;
        if (cDiffering++ == 0) iFirst = i;
    }
    // iFirst is a byte offset. With cx = 10, offset 69 is pixel 23, which is x 3, y 2.
    const size_t iPixel = iFirst / 3;
    char sz[160];
    std::snprintf(sz, sizeof(sz), "; %zu pixels differ, first at x %zu y %zu (top row 0): %u,%u,%u instead of %u,%u,%u",
                  cDiffering, iPixel % cx, iPixel / cx, rgb[iFirst], rgb[iFirst + 1], rgb[iFirst + 2], ref[iFirst],
                  ref[iFirst + 1], ref[iFirst + 2]);
    return sz;
}

// What every block handed out must satisfy; empty when it does.
std::string BlockFault(const BITMAPDATAHEADER* pbmd) {
    const BITMAPINFOHEADER2& h = pbmd->bmp2;
    // Sizes are checked before anything else because the pixel scan below computes its addresses
    // from them.
    if (pbmd->cbSize != BITMAPDATA_HEADER_SIZE + h.cbImage || h.cbImage != Stride(h.cx) * h.cy) return "sizes";
    if (h.cbFix != 64 || h.cPlanes != 1 || h.cBitCount != 8 || h.ulCompression != 0 || h.usRecording != 0 ||
        h.ulColorEncoding != 0 || h.cclrImportant != 0)
        return "header fields";
    if (h.cclrUsed == 0 || h.cclrUsed > 256) return "colour count " + std::to_string(h.cclrUsed);
    if (pbmd->ulColorMode < MODE_MONO || pbmd->ulColorMode > MODE_COLOR16) return "colour mode";
    // Only the cx pixels of each row are tested; padding up to the stride may hold any value.
    for (ULONG y = 0; y < h.cy; y++)
        for (ULONG x = 0; x < h.cx; x++)
            if (BlockPixels(pbmd)[(size_t)y * Stride(h.cx) + x] >= h.cclrUsed)
                return "pixel index beyond the palette at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

// Whether the format id a reader stored belongs to the manifest's format name.
bool FormatIdFits(const std::string& strFormat, ULONG idFormat) {
    // Any id in the range fits, so the bitmap ids must stay consecutive from FMT_OS2BMP1 to
    // FMT_WINBMP.
    if (strFormat == "bmp" || strFormat == "bmp-array") return idFormat >= FMT_OS2BMP1 && idFormat <= FMT_WINBMP;
    const struct { const char* pszName; ULONG id; } ids[] = {
        {"eps", FMT_EPS}, {"gif", FMT_GIF}, {"gem-img", FMT_IMG}, {"macpaint", FMT_MAC}, {"pcx", FMT_PCX}, {"tiff", FMT_TIFF},
    };
    for (const auto& e : ids)
        if (strFormat == e.pszName) return idFormat == e.id;
    return false;
}

// Checks a successful read against the row; empty when it conforms.
std::string PictureFault(const BITMAPDATAHEADER* pbmd, ULONG idFormat, const ManifestRow& row) {
    // The block check has to come first: RgbTopDown trusts the sizes and palette indexes it finds.
    std::string strFault = BlockFault(pbmd);
    if (!strFault.empty()) return "broken block: " + strFault;
    if (!FormatIdFits(row.strFormat, idFormat)) return "read as format " + std::to_string(idFormat) + ", not " + row.strFormat;
    const std::string strSize = std::to_string(pbmd->bmp2.cx) + "x" + std::to_string(pbmd->bmp2.cy);
    // The digest covers only the bytes and not the shape: a 2x8 and a 4x4 picture of one colour
    // have the same digest. Hence the size is compared separately.
    if (strSize != row.strWidth + "x" + row.strHeight) return "size " + strSize + ", expected " + row.strWidth + "x" + row.strHeight;
    const std::vector<uint8_t> rgb = RgbTopDown(pbmd);
    const std::string strDigest = Digest(rgb);
    if (strDigest != row.strSha)
        return "pixels differ from the reference (digest " + strDigest + ")" + FirstDifference(rgb, row, pbmd->bmp2.cx);
    return "";
}

std::string CheckRow(const ManifestRow& row) {
    const std::string strFile = std::string(LUMIVANE_CORPUS) + "/" + row.strPath;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    const LONG rc = IMPORTBITMAP(strFile.c_str(), &pbmd, &idFormat);
    std::string strFault;
    if (rc == 0) {
        // "accept" and every expectation ending in "?" allow a successful read, but the picture
        // must then still match the row in full.
        const bool fMayAccept = row.strExpected == "accept" || EndsWith(row.strExpected, '?');
        strFault = fMayAccept ? PictureFault(pbmd, idFormat, row) : "read, but expected " + row.strExpected;
        if (fMayAccept && !strFault.empty() && row.strExpected != "accept") strFault = "expected " + row.strExpected + "; " + strFault;
        // After a successful read the block belongs to the caller, so it is freed even when a
        // fault was found.
        DosFreeMem(pbmd);
    } else {
        // For rc = -4 this forms "reject(-4)", which satisfies both that text and "reject(-4)?".
        // Any other code is a fault, also for a row marked "?".
        const std::string strCode = "reject(" + std::to_string(rc) + ")";
        if (row.strExpected != strCode && row.strExpected != strCode + "?")
            strFault = "refused with " + std::to_string(rc) + ", expected " + row.strExpected;
    }
    return strFault;
}

void CheckFolder(const std::string& strFolder) {
    const std::vector<ManifestRow> rows = ReadManifest(strFolder);
    // A folder without rows fails, so a wrong corpus path cannot pass as a run with nothing to
    // complain about.
    ASSERT_FALSE(rows.empty()) << "no rows for " << strFolder << " in " << LUMIVANE_CORPUS << "/MANIFEST.tsv";
    int cFaults = 0;
    for (const ManifestRow& row : rows) {
        const std::string strFault = CheckRow(row);
        if (strFault.empty()) continue;
        cFaults++;
        // ADD_FAILURE does not end the function, so one run lists all nonconforming files of the
        // folder.
        ADD_FAILURE() << row.strPath << ": " << strFault;
    }
    std::cout << strFolder << ": " << rows.size() - cFaults << " of " << rows.size() << " files conform\n";
}

}  // namespace

TEST(Sha256, KnownAnswers) {
    Sha256 empty;
    EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 abc;
    abc.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(abc.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding needs a second block.
    Sha256 two;
    // The 56 message bytes, one marker byte and the 8-byte length make 65, one more than a 64-byte
    // block holds.
    const char* psz = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    two.Update(reinterpret_cast<const uint8_t*>(psz), 56);
    EXPECT_EQ(two.HexDigest(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Every row has all the columns, so that no file escapes the check through a short row.
TEST(Corpus, manifest) {
    const std::vector<std::vector<std::string>> lines = ReadManifestLines();
    // Must be fatal, since the next check reads lines[0]. At least one row besides the column
    // names is required.
    ASSERT_GT(lines.size(), 1u) << "no MANIFEST.tsv in " << LUMIVANE_CORPUS;
    ASSERT_EQ(lines[0].size(), kManifestColumns) << "column names";
    // Blank lines, which ReadManifest passes over silently, are reported here with 0 columns.
    for (size_t i = 1; i < lines.size(); i++)
        EXPECT_EQ(lines[i].size(), kManifestColumns) << "MANIFEST.tsv line " << i + 1;
}

// The argument is the folder in the path, not the format column: the names in that column, such as
// "gem-img", are matched in FormatIdFits.
TEST(Corpus, bmp) { CheckFolder("bmp"); }
TEST(Corpus, gif) { CheckFolder("gif"); }
TEST(Corpus, pcx) { CheckFolder("pcx"); }
TEST(Corpus, tiff) { CheckFolder("tiff"); }
TEST(Corpus, eps) { CheckFolder("eps"); }
TEST(Corpus, img) { CheckFolder("img"); }
TEST(Corpus, mac) { CheckFolder("mac"); }

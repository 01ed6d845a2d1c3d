// Small TIFF files built in the tests, a reference LZW encoder, and reader helpers.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include "imagelib/formats/tiff.h"

namespace tifftest {

using Bytes = std::vector<BYTE>;

// Builds a TIFF in either byte order: data blocks first, then the directory, then the values
// that do not fit an entry.
class TiffFile {
public:
    explicit TiffFile(bool fBigEndian = false) : m_fBig(fBigEndian), m_ab(8, 0) {}

    // Appends data (at an even offset) and returns its offset.
    ULONG AddData(const Bytes& ab) {
        if (m_ab.size() & 1) m_ab.push_back(0);
        ULONG ul = (ULONG)m_ab.size();
        m_ab.insert(m_ab.end(), ab.begin(), ab.end());
        return ul;
    }
    TiffFile& Short(USHORT usTag, std::vector<ULONG> aul) { return Add(usTag, TIFF_SHORT, std::move(aul)); }
    TiffFile& Long(USHORT usTag, std::vector<ULONG> aul) { return Add(usTag, TIFF_LONG, std::move(aul)); }
    // An entry whose value field is given as is (for offsets and counts that lie).
    TiffFile& Field(USHORT usTag, USHORT usType, ULONG cValues, ULONG ulField) {
        Remove(usTag);
        m_aEntries.push_back({usTag, usType, {}, cValues, ulField, true});
        return *this;
    }
    TiffFile& Remove(USHORT usTag) {
        std::erase_if(m_aEntries, [&](const ENTRY& e) { return e.usTag == usTag; });
        return *this;
    }

    Bytes Build() const {
        Bytes ab = m_ab;
        if (ab.size() & 1) ab.push_back(0);
        ULONG ulIFD = (ULONG)ab.size();
        ab[0] = ab[1] = m_fBig ? 'M' : 'I';
        Put16(&ab[2], 42);
        Put32(&ab[4], ulIFD);
        std::vector<ENTRY> a = m_aEntries;
        std::stable_sort(a.begin(), a.end(), [](const ENTRY& l, const ENTRY& r) { return l.usTag < r.usTag; });
        ab.resize(ulIFD + 2 + 12 * a.size() + 4, 0);
        Put16(&ab[ulIFD], (ULONG)a.size());
        for (size_t i = 0; i < a.size(); i++) PutEntry(ab, ulIFD + 2 + 12 * (ULONG)i, a[i]);
        return ab;
    }

private:
    struct ENTRY {
        USHORT usTag, usType;
        std::vector<ULONG> aulValues;
        ULONG cValues, ulField;
        bool fRawField;
    };
    TiffFile& Add(USHORT usTag, USHORT usType, std::vector<ULONG> aul) {
        Remove(usTag);
        ULONG c = (ULONG)aul.size();
        m_aEntries.push_back({usTag, usType, std::move(aul), c, 0, false});
        return *this;
    }
    void Put16(PBYTE pb, ULONG ul) const {
        if (m_fBig) { pb[0] = (BYTE)(ul >> 8); pb[1] = (BYTE)ul; } else PutLE16(pb, ul);
    }
    void Put32(PBYTE pb, ULONG ul) const {
        if (m_fBig) { pb[0] = (BYTE)(ul >> 24); pb[1] = (BYTE)(ul >> 16); pb[2] = (BYTE)(ul >> 8); pb[3] = (BYTE)ul; }
        else PutLE32(pb, ul);
    }
    void PutEntry(Bytes& ab, ULONG ib, const ENTRY& e) const {
        Put16(&ab[ib], e.usTag);
        Put16(&ab[ib + 2], e.usType);
        Put32(&ab[ib + 4], e.cValues);
        if (e.fRawField) { Put32(&ab[ib + 8], e.ulField); return; }
        ULONG cbValue = e.usType == TIFF_SHORT ? 2 : 4;
        Bytes abValues(cbValue * e.aulValues.size());
        for (size_t i = 0; i < e.aulValues.size(); i++) {
            if (cbValue == 2) Put16(&abValues[2 * i], e.aulValues[i]); else Put32(&abValues[4 * i], e.aulValues[i]);
        }
        if (abValues.size() <= 4) {
            std::copy(abValues.begin(), abValues.end(), ab.begin() + ib + 8);
            return;
        }
        if (ab.size() & 1) ab.push_back(0);
        Put32(&ab[ib + 8], (ULONG)ab.size());
        ab.insert(ab.end(), abValues.begin(), abValues.end());
    }

    bool m_fBig;
    Bytes m_ab;
    std::vector<ENTRY> m_aEntries;
};

// A baseline single-strip grey file of cx x cy pixels whose rows are given uncompressed.
inline TiffFile GreyFile(ULONG cx, ULONG cy, ULONG cBits, const Bytes& abRows, bool fBig = false) {
    TiffFile tf(fBig);
    ULONG ul = tf.AddData(abRows);
    tf.Long(256, {cx}).Long(257, {cy}).Short(258, {cBits}).Short(259, {1}).Short(262, {1})
      .Long(273, {ul}).Short(277, {1}).Long(278, {cy}).Long(279, {(ULONG)abRows.size()});
    return tf;
}

// TIFF LZW encoder written from the format's description, independent of the decoder.
struct LzwOptions {
    bool fClearFirst = true;
    bool fEndCode = true;
    bool fResetWhenFull = true;   // clear at 4094 codes, or keep 12-bit codes without adding
};
inline Bytes EncodeLzw(const Bytes& ab, LzwOptions opt = {}) {
    Bytes abOut;
    uint64_t ullBits = 0;
    ULONG cBits = 0, cWidth = 9, ulFree = 258;
    auto emit = [&](ULONG ulCode) {
        ullBits = ullBits << cWidth | ulCode;
        cBits += cWidth;
        while (cBits >= 8) { cBits -= 8; abOut.push_back((BYTE)(ullBits >> cBits)); }
    };
    // The table: the code of (prefix code, next byte), 0 for none; the entries set are listed
    // so that a clear code, and the end, empty it quickly. It is kept for the next call.
    static std::vector<USHORT> dict(4096 * 256, 0);
    std::vector<ULONG> aulSet;
    auto added = [&]() {   // the decoder adds one code per code after the first
        if (ulFree < 4096) ulFree++;
        if (ulFree == 4094 && opt.fResetWhenFull) {
            emit(256);
            for (ULONG ul : aulSet) dict[ul] = 0;
            aulSet.clear();
            ulFree = 258;
            cWidth = 9;
            return true;
        }
        if (ulFree == 512 || ulFree == 1024 || ulFree == 2048) cWidth++;
        return false;
    };
    if (opt.fClearFirst) emit(256);
    if (!ab.empty()) {
        ULONG ulPrefix = ab[0];
        for (size_t i = 1; i < ab.size(); i++) {
            ULONG ulKey = ulPrefix << 8 | ab[i];
            if (dict[ulKey]) { ulPrefix = dict[ulKey]; continue; }
            emit(ulPrefix);
            if (ulFree < 4096) {
                dict[ulKey] = (USHORT)ulFree;
                aulSet.push_back(ulKey);
            }
            added();
            ulPrefix = ab[i];
        }
        emit(ulPrefix);
        added();
    }
    for (ULONG ul : aulSet) dict[ul] = 0;
    if (opt.fEndCode) emit(257);
    if (cBits) abOut.push_back((BYTE)(ullBits << (8 - cBits)));
    return abOut;
}

// Runs a reader on the file in a zero-filled buffer of at least 4096 bytes, as the registry does.
struct ReadResult {
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ReadResult() = default;
    ReadResult(const ReadResult&) = delete;
    ~ReadResult() { if (pbmd) DosFreeMem(pbmd); }
    BYTE Pixel(ULONG x, ULONG yTop) const {
        return BlockPixels(pbmd)[(size_t)(pbmd->bmp2.cy - 1 - yTop) * Stride(pbmd->bmp2.cx) + x];
    }
    // Pixels top row first, without padding.
    Bytes Rows() const {
        Bytes ab;
        ab.reserve((size_t)pbmd->bmp2.cx * pbmd->bmp2.cy);
        for (ULONG y = 0; y < pbmd->bmp2.cy; y++) {
            const BYTE* pbRow = &BlockPixels(pbmd)[(size_t)(pbmd->bmp2.cy - 1 - y) * Stride(pbmd->bmp2.cx)];
            ab.insert(ab.end(), pbRow, pbRow + pbmd->bmp2.cx);
        }
        return ab;
    }
    ULONG Color(ULONG i) const { return PaletteValue(pbmd->argbColor[i]) & 0xFFFFFF; }
};

inline void Read(const Bytes& abFile, ReadResult& r, PFNREADER pfn = nullptr) {
    Bytes ab(std::max<size_t>(4096, abFile.size()), 0);
    std::copy(abFile.begin(), abFile.end(), ab.begin());
    if (!pfn) pfn = abFile.size() > 1 && abFile[0] == 'M' ? ReadTIFFMotorola : ReadTIFFIntel;
    PBITMAPDATAHEADER pbmd = reinterpret_cast<PBITMAPDATAHEADER>(uintptr_t(1));
    ULONG id = 99;
    r.rc = pfn(ab.data(), (ULONG)abFile.size(), &pbmd, &id);
    if (r.rc == 0) {
        r.pbmd = pbmd;
        r.idFormat = id;
    } else {
        // A failing reader writes no out-parameter.
        EXPECT_EQ(pbmd, reinterpret_cast<PBITMAPDATAHEADER>(uintptr_t(1)));
        EXPECT_EQ(id, 99u);
    }
}

// Deterministic pseudo-random bytes with values below ulRange.
inline Bytes Noise(size_t cb, ULONG ulRange, ULONG ulSeed = 1) {
    Bytes ab(cb);
    ULONG ul = ulSeed;
    for (auto& b : ab) { ul = ul * 1103515245u + 12345u; b = (BYTE)((ul >> 16) % ulRange); }
    return ab;
}

}  // namespace tifftest

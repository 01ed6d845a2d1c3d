// Print jobs on the print server: what a queue's page looks like, and creating a job with one
// PDF document. Every request has its own connection with a time limit, so that a server
// that is stopped, gone or stuck fails the call instead of holding the printing thread.
#include <cups/cups.h>

#include <algorithm>

#include "platform/pm/printer_pdf.h"
#include "platform/pm/spool.h"

namespace pm {

namespace {
constexpr int kConnectMilliseconds = 5000;
constexpr double kWaitSeconds = 0.25;   // how often a wait for the server looks at the clock
constexpr LONG kMinDpi = 72, kMaxDpi = 1200;

ERRORID Fail(ERRORID err) {
    SetError(err);
    return err;
}

ERRORID ErrorOf(ipp_status_t status) {
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND: return PMERR_SPL_QUEUE_NOT_FOUND;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_TIMEOUT: return PMERR_SPL_SERVER_NOT_AVAILABLE;
    default: return PMERR_SPL_JOB_NOT_ACCEPTED;
    }
}

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

LONG IntegerOf(ipp_t* collection, const char* name) {
    ipp_attribute_t* a = collection ? ippFindAttribute(collection, name, IPP_TAG_INTEGER) : nullptr;
    return a ? ippGetInteger(a, 0) : 0;
}

ipp_t* CollectionOf(ipp_t* parent, const char* name) {
    ipp_attribute_t* a = parent ? ippFindAttribute(parent, name, IPP_TAG_BEGIN_COLLECTION) : nullptr;
    return a ? ippGetCollection(a, 0) : nullptr;
}

// The default paper with its margins, or the default paper's name without them.
void ReadMedia(ipp_t* response, PageGeometry* page) {
    ipp_t* media = CollectionOf(response, "media-col-default");
    ipp_t* size = CollectionOf(media, "media-size");
    const LONG cx = IntegerOf(size, "x-dimension"), cy = IntegerOf(size, "y-dimension");
    if (cx > 0 && cy > 0) {
        page->cxPaper = cx;
        page->cyPaper = cy;
        const LONG left = IntegerOf(media, "media-left-margin"), right = IntegerOf(media, "media-right-margin");
        const LONG bottom = IntegerOf(media, "media-bottom-margin"), top = IntegerOf(media, "media-top-margin");
        if (left >= 0 && right >= 0 && left + right < cx) page->left = left, page->right = right;
        if (bottom >= 0 && top >= 0 && bottom + top < cy) page->bottom = bottom, page->top = top;
        return;
    }
    ipp_attribute_t* name = ippFindAttribute(response, "media-default", IPP_TAG_ZERO);
    pwg_media_t* pwg = name ? pwgMediaForPWG(ippGetString(name, 0, nullptr)) : nullptr;
    if (pwg && pwg->width > 0 && pwg->length > 0) {
        page->cxPaper = pwg->width;
        page->cyPaper = pwg->length;
    }
}

void ReadResolution(ipp_t* response, PageGeometry* page) {
    ipp_attribute_t* a = ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION);
    if (a == nullptr) return;
    ipp_res_t units;
    int yres = 0;
    int xres = ippGetResolution(a, 0, &yres, &units);
    int dpi = std::min(xres, yres);
    if (units == IPP_RES_PER_CM) dpi = static_cast<int>(dpi * 2.54 + 0.5);
    if (dpi > 0) page->dpi = std::clamp<LONG>(dpi, kMinDpi, kMaxDpi);
}

ipp_t* QueueRequest(ipp_op_t op, const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// The document's sink: its first bytes wait in memory, and the job is created only once they
// fill kEarlyBytes (or the document ends), so that the page's pictures are already being
// compressed on their threads while the server makes the job.
class JobSink : public DocumentSink {
public:
    // Creates the job and starts its document: false when either failed; the job's number, if
    // one was made, goes to *pJob.
    using Create = std::function<bool(int* pJob)>;
    JobSink(http_t* http, Create create) : http_(http), create_(std::move(create)) {}

    bool Write(const void* pb, size_t cb) override {
        if (started_) return Send(pb, cb);
        if (attempted_) return false;
        early_.insert(early_.end(), static_cast<const char*>(pb), static_cast<const char*>(pb) + cb);
        return early_.size() < kEarlyBytes || Start();
    }
    // Sends what still waits; false when the job could not be made or the server failed.
    bool Flush() { return started_ || (!attempted_ && Start()); }
    int Job() const { return job_; }

private:
    static constexpr size_t kEarlyBytes = size_t{1} << 14;

    bool Start() {
        attempted_ = true;
        started_ = create_(&job_);
        const bool ok = started_ && Send(early_.data(), early_.size());
        std::vector<char>().swap(early_);
        return ok;
    }
    bool Send(const void* pb, size_t cb) {
        return cupsWriteRequestData(http_, static_cast<const char*>(pb), cb) == HTTP_STATUS_CONTINUE;
    }

    http_t* http_;
    Create create_;
    std::vector<char> early_;
    bool attempted_ = false, started_ = false;
    int job_ = 0;
};

// One request, where the library's job creation asks the server three times.
int CreateJob(http_t* http, const std::string& queue, const std::string& title, bool color) {
    ipp_t* request = QueueRequest(IPP_OP_CREATE_JOB, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "print-color-mode", nullptr, color ? "color" : "monochrome");
    ipp_t* response = cupsDoRequest(http, request, "/");
    ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int job = Succeeded(cupsLastError()) && id ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    return job;
}

// A job that did not get its whole document must not print what it got.
void CancelJob(const std::string& queue, int job) {
    ServerConnection http(kServerQuerySeconds);
    if (http) cupsCancelJob2(http, queue.c_str(), job, 0);
}
}  // namespace

ServerConnection::ServerConnection(double cSeconds)
    : deadline_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(cSeconds))),
      http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMilliseconds,
                         nullptr)) {
    if (http_) httpSetTimeout(http_, kWaitSeconds, KeepWaiting, this);
}

int ServerConnection::KeepWaiting(http_t*, void* pvConnection) {
    return std::chrono::steady_clock::now() < static_cast<ServerConnection*>(pvConnection)->deadline_ ? 1 : 0;
}

void ServerConnection::Close() {
    if (http_) httpClose(http_);
    http_ = nullptr;
}

std::string HostQueueName(PCSZ pszQueue) {
    char host[256];
    return SplQueryQueueHostName(pszQueue, host, sizeof host) ? std::string(host) : std::string(pszQueue);
}

ERRORID QueryQueuePage(const std::string& queue, PageGeometry* page) {
    ServerConnection http(kServerQuerySeconds);
    if (!http) return Fail(PMERR_SPL_SERVER_NOT_AVAILABLE);
    static const char* const kAttributes[] = {"media-col-default", "media-default", "printer-resolution-default",
                                              "color-supported", "printer-is-accepting-jobs"};
    ipp_t* request = QueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (response == nullptr || !Succeeded(status)) {
        ippDelete(response);
        return Fail(ErrorOf(status));
    }
    ReadMedia(response, page);
    ReadResolution(response, page);
    ipp_attribute_t* color = ippFindAttribute(response, "color-supported", IPP_TAG_BOOLEAN);
    page->color = color == nullptr || ippGetBoolean(color, 0);
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    const bool accepts = accepting == nullptr || ippGetBoolean(accepting, 0);
    ippDelete(response);
    return accepts ? 0 : Fail(PMERR_SPL_JOB_NOT_ACCEPTED);
}

ERRORID SubmitDocument(const std::string& queue, const std::string& title, bool color,
                       const std::function<bool(DocumentSink&)>& write, int* pJobId) {
    ServerConnection http(kServerJobSeconds);
    if (!http) return Fail(PMERR_SPL_SERVER_NOT_AVAILABLE);
    ipp_status_t createStatus = IPP_STATUS_OK;
    JobSink sink(http, [&](int* pJob) {
        *pJob = CreateJob(http, queue, title, color);
        createStatus = cupsLastError();
        return *pJob != 0 &&
               cupsStartDocument(http, queue.c_str(), *pJob, title.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    });
    const bool sent = write(sink) && sink.Flush();
    const int job = sink.Job();
    if (job == 0 && !Succeeded(createStatus)) return Fail(ErrorOf(createStatus));
    if (!sent) {
        // Closing the connection in the middle of the document makes the server drop it.
        http.Close();
        if (job != 0) CancelJob(queue, job);
        return Fail(PMERR_SPL_JOB_NOT_ACCEPTED);
    }
    const ipp_status_t status = cupsFinishDocument(http, queue.c_str());
    if (!Succeeded(status)) {
        CancelJob(queue, job);
        return Fail(ErrorOf(status));
    }
    *pJobId = job;
    return 0;
}

}  // namespace pm

extern "C" ERRORID SplCheckQueue(PCSZ pszQueue) {
    if (pszQueue == nullptr || *pszQueue == '\0') return pm::Fail(PMERR_SPL_QUEUE_NOT_FOUND);
    pm::PageGeometry page;
    return pm::QueryQueuePage(pm::HostQueueName(pszQueue), &page);
}

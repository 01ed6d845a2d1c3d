// The CUPS calls of the print queues and jobs, reached through libcups loaded on their first
// use: linked to the layer, libcups and the twenty libraries it pulls in (TLS, Kerberos,
// service discovery) would be loaded and bound at every start of every program, printing or
// not. The definitions below stand for libcups's own (same names and types, from its header)
// inside this library only; without libcups every call fails as an unreachable server does.
// CUPS's header marks its functions exported; these definitions stay inside the layer.
#include <cups/versioning.h>
#undef _CUPS_PUBLIC
#define _CUPS_PUBLIC
#pragma GCC visibility push(hidden)
#include <cups/cups.h>
#include <cups/pwg.h>
#pragma GCC visibility pop

#include <dlfcn.h>
#include <cstdarg>
#include <cstdio>

namespace {

void* Library() {
    static void* const handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename F>
F* Resolve(const char* pszName) {
    void* handle = Library();
    return handle ? reinterpret_cast<F*>(dlsym(handle, pszName)) : nullptr;
}

}  // namespace

// The body of a forwarding definition: the library's function of the same name with the same
// arguments, or the fallback result without it.
#define CUPS_FORWARD(name, fallback, ...)                                      \
    static auto* const fn = Resolve<decltype(name)>(#name);                   \
    return fn ? fn(__VA_ARGS__) : fallback

#define CUPS_FORWARD_VOID(name, ...)                                           \
    static auto* const fn = Resolve<decltype(name)>(#name);                   \
    if (fn) fn(__VA_ARGS__)

#pragma GCC visibility push(hidden)
extern "C" {

// ---- Server, user, connection ---------------------------------------------------------------
const char* cupsServer(void) { CUPS_FORWARD(cupsServer, "localhost"); }
const char* cupsUser(void) { CUPS_FORWARD(cupsUser, ""); }
http_encryption_t cupsEncryption(void) { CUPS_FORWARD(cupsEncryption, HTTP_ENCRYPTION_IF_REQUESTED); }
int ippPort(void) { CUPS_FORWARD(ippPort, 631); }
ipp_status_t cupsLastError(void) { CUPS_FORWARD(cupsLastError, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE); }

http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family, http_encryption_t encryption,
                     int blocking, int msec, int* cancel) {
    CUPS_FORWARD(httpConnect2, nullptr, host, port, addrlist, family, encryption, blocking, msec, cancel);
}
void httpClose(http_t* http) { CUPS_FORWARD_VOID(httpClose, http); }
void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t cb, void* user_data) {
    CUPS_FORWARD_VOID(httpSetTimeout, http, timeout, cb, user_data);
}

// The resource is formatted here: a variable argument list cannot be passed on.
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen, const char* scheme,
                                   const char* username, const char* host, int port, const char* resourcef, ...) {
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    int cch = vsnprintf(resource, sizeof resource, resourcef, ap);
    va_end(ap);
    if (cch < 0 || static_cast<size_t>(cch) >= sizeof resource) {
        if (uri && urilen > 0) *uri = '\0';
        return HTTP_URI_STATUS_BAD_RESOURCE;
    }
    CUPS_FORWARD(httpAssembleURI, HTTP_URI_STATUS_BAD_ARGUMENTS, encoding, uri, urilen, scheme, username, host, port, resource);
}

// ---- Requests and jobs ----------------------------------------------------------------------
ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
    CUPS_FORWARD(cupsDoRequest, nullptr, http, request, resource);
}
http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname, const char* format,
                                int last_document) {
    CUPS_FORWARD(cupsStartDocument, HTTP_STATUS_ERROR, http, name, job_id, docname, format, last_document);
}
http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
    CUPS_FORWARD(cupsWriteRequestData, HTTP_STATUS_ERROR, http, buffer, length);
}
ipp_status_t cupsFinishDocument(http_t* http, const char* name) {
    CUPS_FORWARD(cupsFinishDocument, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, http, name);
}
ipp_status_t cupsCancelJob2(http_t* http, const char* name, int job_id, int purge) {
    CUPS_FORWARD(cupsCancelJob2, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, http, name, job_id, purge);
}

// ---- IPP messages ---------------------------------------------------------------------------
ipp_t* ippNewRequest(ipp_op_t op) { CUPS_FORWARD(ippNewRequest, nullptr, op); }
void ippDelete(ipp_t* ipp) { CUPS_FORWARD_VOID(ippDelete, ipp); }
ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, const char* language,
                              const char* value) {
    CUPS_FORWARD(ippAddString, nullptr, ipp, group, value_tag, name, language, value);
}
ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int num_values,
                               const char* language, const char* const* values) {
    CUPS_FORWARD(ippAddStrings, nullptr, ipp, group, value_tag, name, num_values, language, values);
}
ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t value_tag) {
    CUPS_FORWARD(ippFindAttribute, nullptr, ipp, name, value_tag);
}
ipp_attribute_t* ippFirstAttribute(ipp_t* ipp) { CUPS_FORWARD(ippFirstAttribute, nullptr, ipp); }
ipp_attribute_t* ippNextAttribute(ipp_t* ipp) { CUPS_FORWARD(ippNextAttribute, nullptr, ipp); }
const char* ippGetName(ipp_attribute_t* attr) { CUPS_FORWARD(ippGetName, nullptr, attr); }
ipp_tag_t ippGetGroupTag(ipp_attribute_t* attr) { CUPS_FORWARD(ippGetGroupTag, IPP_TAG_ZERO, attr); }
const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
    CUPS_FORWARD(ippGetString, nullptr, attr, element, language);
}
int ippGetInteger(ipp_attribute_t* attr, int element) { CUPS_FORWARD(ippGetInteger, 0, attr, element); }
int ippGetBoolean(ipp_attribute_t* attr, int element) { CUPS_FORWARD(ippGetBoolean, 0, attr, element); }
ipp_t* ippGetCollection(ipp_attribute_t* attr, int element) { CUPS_FORWARD(ippGetCollection, nullptr, attr, element); }
int ippGetResolution(ipp_attribute_t* attr, int element, int* yres, ipp_res_t* units) {
    CUPS_FORWARD(ippGetResolution, 0, attr, element, yres, units);
}

// ---- Media ------------------------------------------------------------------------------------
pwg_media_t* pwgMediaForPWG(const char* pwg) { CUPS_FORWARD(pwgMediaForPWG, nullptr, pwg); }

}  // extern "C"
#pragma GCC visibility pop

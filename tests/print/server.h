// The print server of the test run: its jobs, the PDFs its cups-pdf queue writes, and queues
// that a test adds for itself.
#pragma once
#include <cups/cups.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// The run's cups-pdf queue.
constexpr char kPdfQueue[] = "PDF";

inline bool ServerAnswers() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (http == nullptr) return false;
    httpClose(http);
    return true;
}

// True when the server is the test run's own (a socket under the run's folder), on which tests
// may add and remove queues; never the machine's server.
inline bool ServerIsTheRunsOwn() {
    const char* server = getenv("CUPS_SERVER");
    return server && server[0] == '/' && std::string(server) != "/run/cups/cups.sock" && ServerAnswers();
}

struct JobInfo {
    int id = 0;
    std::string title;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The newest job of the queue with this title, id 0 when there is none.
inline JobInfo NewestJob(const std::string& title, const char* queue = kPdfQueue) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    JobInfo newest;
    for (int i = 0; i < n; ++i)
        if (title == jobs[i].title && jobs[i].id > newest.id) newest = JobInfo{jobs[i].id, jobs[i].title, jobs[i].state};
    cupsFreeJobs(n, jobs);
    return newest;
}

// Waits until the job is done with; its final state, or pending after the time limit.
inline ipp_jstate_t WaitForJob(const std::string& title, int id, int cSeconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(cSeconds);
    while (std::chrono::steady_clock::now() < end) {
        const JobInfo job = NewestJob(title);
        if (job.id == id && job.state >= IPP_JSTATE_CANCELED) return job.state;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return IPP_JSTATE_PENDING;
}

// Where the run's cups-pdf queue writes; a server of the machine writes to the user's PDF folder.
inline std::string PdfFolder() {
    if (const char* dir = getenv("LUMIVANE_PDF_DIR")) return dir;
    const char* home = getenv("HOME");
    return home ? std::string(home) + "/PDF" : std::string();
}

// The finished PDF that cups-pdf wrote for the job ("<title>-job_<id>.pdf"), empty if none.
inline std::string PdfOfJob(int id) {
    const std::string folder = PdfFolder();
    const char* dir = folder.c_str();
    const std::string suffix = "job_" + std::to_string(id) + ".pdf";
    std::string found;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            struct stat st;
            const std::string path = std::string(dir) + "/" + name;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                name[name.size() - suffix.size() - 1] == '-' && stat(path.c_str(), &st) == 0 && st.st_size > 0)
                found = path;
        }
        closedir(d);
    }
    return found;
}

// A cups-pdf queue of the run's own server, removed again when the object goes.
class ScratchQueue {
public:
    explicit ScratchQueue(const std::string& name) : name_(name) {
        const std::string command =
            "lpadmin -p '" + name + "' -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1";
        made_ = std::system(command.c_str()) == 0;
    }
    ~ScratchQueue() { Remove(); }
    bool Made() const { return made_; }
    void Remove() {
        if (made_) std::system(("lpadmin -x '" + name_ + "' >/dev/null 2>&1").c_str());
        made_ = false;
    }

private:
    std::string name_;
    bool made_ = false;
};

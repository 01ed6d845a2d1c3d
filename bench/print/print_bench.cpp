// Printing a big picture next to lp printing the same picture as PNG through the same queue:
// the time until the job is in the print server's hands and the size of the spooled job, in
// interleaved rounds (colour job, black-and-white job, lp): medians and their ratios, and the
// median and spread of each round's ratio to that round's lp.
//   print_bench <picture> <same picture as PNG> [queue] [rounds]
#include <cups/cups.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/print/session.h"
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

struct Sample {
    double seconds = 0;
    double kilobytes = 0;   // the spooled job, as the print server counts it
};

// The job with this title once the server is done with it; its size, or -1.
double WaitForJob(const char* queue, const std::string& title) {
    const auto end = Clock::now() + std::chrono::seconds(300);
    while (Clock::now() < end) {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        double size = -2;
        for (int i = 0; i < n; ++i)
            if (title == jobs[i].title) size = jobs[i].state >= IPP_JSTATE_CANCELED ? jobs[i].size : -2;
        cupsFreeJobs(n, jobs);
        if (size > -2) return size;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

Sample PrintBitmap(HAB hab, PBITMAPDATAHEADER pbmd, const char* queue, const std::string& title, BOOL fColor) {
    const auto start = Clock::now();
    const LONG rc = PRINTBITMAP(hab, pbmd, queue, title.c_str(), 2, 0, 100, 30, 59, 11, 50, TRUE, fColor);
    Sample s{std::chrono::duration<double>(Clock::now() - start).count(), 0};
    if (rc != 0) std::fprintf(stderr, "PRINTBITMAP failed: %d\n", rc);
    s.kilobytes = WaitForJob(queue, title);
    return s;
}

Sample Lp(const char* queue, const std::string& title, const char* png) {
    std::string dest = std::string("-d") + queue, name = "-t" + title;
    char* argv[] = {const_cast<char*>("lp"), dest.data(), name.data(), const_cast<char*>("--"),
                    const_cast<char*>(png), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "lp", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid || status != 0)
        std::fprintf(stderr, "lp failed\n");
    Sample s{std::chrono::duration<double>(Clock::now() - start).count(), 0};
    s.kilobytes = WaitForJob(queue, title);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The lowest and highest of the rounds, as a ratio to the reference.
std::string Spread(const std::vector<double>& v, double reference) {
    if (v.empty() || reference <= 0) return "";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char sz[48];
    std::snprintf(sz, sizeof sz, "%.2f .. %.2f", *lo / reference, *hi / reference);
    return sz;
}

struct Series {
    const char* name;
    std::vector<double> seconds, kilobytes;
    void Add(const Sample& s) {
        seconds.push_back(s.seconds);
        kilobytes.push_back(s.kilobytes);
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: print_bench <picture> <picture.png> [queue] [rounds]\n");
        return 2;
    }
    const char* queue = argc > 3 ? argv[3] : "PDF";
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 7;
    BenchSession session(argv[1]);
    if (session.pbmd == nullptr) return 1;
    const HAB hab = session.hab;
    const PBITMAPDATAHEADER pbmd = session.pbmd;
    Series colour{"PRINTBITMAP colour", {}, {}}, mono{"PRINTBITMAP black and white", {}, {}}, lp{"lp of the PNG", {}, {}};
    const std::string tag = std::to_string(getpid());
    for (int i = 0; i < rounds; ++i) {
        const std::string round = " " + tag + " " + std::to_string(i);
        colour.Add(PrintBitmap(hab, pbmd, queue, "bench colour" + round, TRUE));
        mono.Add(PrintBitmap(hab, pbmd, queue, "bench mono" + round, FALSE));
        lp.Add(Lp(queue, "bench lp" + round, argv[2]));
    }
    struct stat st {};
    stat(argv[2], &st);
    const double pngKilobytes = st.st_size / 1024.0;
    std::printf("picture %lu x %lu, PNG %.0f KiB; %d rounds, medians\n", (unsigned long)pbmd->bmp2.cx,
                (unsigned long)pbmd->bmp2.cy, pngKilobytes, rounds);
    const double lpSeconds = Median(lp.seconds);
    // Each round's time against the same round's lp, whose conditions were the closest.
    const auto ratios = [&lp](const Series& s) {
        std::vector<double> r;
        for (size_t i = 0; i < s.seconds.size() && i < lp.seconds.size(); ++i) r.push_back(s.seconds[i] / lp.seconds[i]);
        return r;
    };
    for (const Series* s : {&colour, &mono, &lp}) {
        const std::vector<double> r = ratios(*s);
        std::printf("%-28s %8.1f ms (%.2f x lp; rounds %.2f, %s)   job %8.0f KiB (%.2f x PNG)\n", s->name,
                    1000 * Median(s->seconds), Median(s->seconds) / lpSeconds, Median(r), Spread(r, 1.0).c_str(),
                    Median(s->kilobytes), Median(s->kilobytes) / pngKilobytes);
    }
    return 0;
}

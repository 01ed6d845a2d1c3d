// Internal: the short queue names of the system profile, and print jobs on the print server.
#pragma once
#include <cups/cups.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/pm/pmcore.h"

namespace pm {

// The longest queue name a print job's queue field holds (11 characters and the zero).
constexpr size_t kQueueNameMax = 11;

// The name under which the system profile shows the server's queue host, given the names
// already taken: the host name itself when it fits, otherwise a unique short name.
std::string QueueShortName(const std::string& host, const std::vector<std::string>& taken);

struct PageGeometry;
struct DocumentSink;

// Seconds to wait for the print server's answer to a question, and for its progress with a job.
constexpr double kServerQuerySeconds = 5.0;
constexpr double kServerJobSeconds = 60.0;

// A connection to the print server, closed when it goes out of scope. Its requests give up once
// the given seconds have passed since it was made, so that a server that is stuck fails the call
// instead of holding the thread (one that is not running fails at once).
class ServerConnection {
public:
    explicit ServerConnection(double cSeconds);
    ~ServerConnection() { Close(); }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;
    void Close();
    operator http_t*() const { return http_; }

private:
    static int KeepWaiting(http_t*, void* pvConnection);
    std::chrono::steady_clock::time_point deadline_;
    http_t* http_;
};

// A queue of the print server as the system profile shows it.
struct ServerQueue {
    std::string name, info, model;
    bool isDefault = false;   // the user's default, else the server's
};

// The server's queues and classes in its order; none when it does not answer.
std::vector<ServerQueue> ListServerQueues();

// The print server's name of a system-profile queue name (the name itself when the profile does
// not know it).
std::string HostQueueName(PCSZ pszQueue);

// Asks the print server for the queue's paper, printable area, resolution and colour. Returns 0,
// or the error set for the calling thread: the server does not answer, it has no such queue,
// or the queue does not accept jobs. Never waits longer than a few seconds for the server.
ERRORID QueryQueuePage(const std::string& queue, PageGeometry* page);

// Creates a job on the queue with the title and sends one PDF document, which write produces
// into the sink it is given; a job whose document cannot be completed is cancelled. Returns 0
// and the job's number, or the error set for the calling thread.
ERRORID SubmitDocument(const std::string& queue, const std::string& title, bool color,
                       const std::function<bool(DocumentSink&)>& write, int* pJobId);

}  // namespace pm

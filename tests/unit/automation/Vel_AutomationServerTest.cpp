// The server's bounds with raw clients in this process: the connection limit, accepting again
// after descriptors ran out, the bytes that wait across all clients, and the replies to
// cancelled requests, on a table of probe methods, one of which holds the testing task until the
// test lets it go.
#include "Vel_AutomationServer.h"

#include "Vel_AutomationMethods.h"
#include "Vel_AutomationProtocol.h"
#include "Vel_AutomationRequests.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace Vel_Automation;

// Every wait of these tests is bounded by this; a busy machine may need much of it.
const int kBoundMs = 60000;
// Rounds given to a server held at its bound, in which it must read no further.
const int kSettleRounds = 50;

// True while hold() is inside its loop, which tells a test that the task is really occupied and
// not merely about to be.
bool holding = false;
// Has to be set before the request goes out, since hold() returns at once when it is false.
bool held = false;

// The yield in the loop lets the server and the test go on while the task stays busy, so that
// requests pile up behind it. Clearing `held` ends it at its next turn.
void hold() {
    holding = true;
    while (held)
        TaskScheduler::instance()->yieldToScheduler();
    holding = false;
}
QString echo(const QString& text) {
    return text;
}
// A reply far larger than its request: texts over the socket are bounded, replies are not.
QString filler(int characters) {
    return QString(characters, QLatin1Char('r'));
}
void nothing() {}
// Counts the runs of tick() and is its result too: the first run in a test answers 1, so one reply
// also tells how many ran before it.
int ticks = 0;
int tick() {
    return ++ticks;
}
// True from the start of untilCancelled() until its client gives up, so a test can cancel a
// request that is certainly running.
bool waitingForCancellation = false;
// Runs until its client gives up on it, as a long wait over the socket does.
bool untilCancelled() {
    waitingForCancellation = true;
    // The loop has no other end than requestCancelled(), which has to come true for a cancellation
    // and for a closed connection alike.
    while (!requestCancelled())
        TaskScheduler::instance()->yieldToScheduler();
    waitingForCancellation = false;
    return true;
}

// Built once and shared by the servers of all tests here; what changes between tests lives in the
// globals above.
const Vel_AutomationMethods& probes() {
    static const Vel_AutomationMethods table = [] {
        Vel_AutomationMethods m;
        m.add<void>("hold", &hold);
        m.add<QString, const QString&>("echo", &echo);
        m.add<QString, int>("filler", &filler);
        m.add<void>("nothing", &nothing);
        m.add<int>("tick", &tick);
        m.add<bool>("untilCancelled", &untilCancelled);
        return m;
    }();
    return table;
}

QStringList warnings;

// Installed in place of Qt's handler: warnings are kept for the checks, and messages of other
// kinds are dropped.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings << message;
}

// Counting, and not just finding, is what lets a test show that a condition was logged once and
// not on each attempt.
int warningsWith(const QString& text) {
    return static_cast<int>(
        std::count_if(warnings.begin(), warnings.end(),
                      [&text](const QString& warning) { return warning.contains(text); }));
}

// Builds a whole line with its newline. "pad" is no member that a method reads: it makes a request
// as large as a test needs without changing what it does.
QByteArray request(const QByteArray& method, const QByteArray& params, int id, int padding = 0) {
    return R"({"jsonrpc":"2.0","method":")" + method + R"(","params":)" + params + R"(,"id":)" +
           QByteArray::number(id) + R"(,"pad":")" + QByteArray(padding, 'p') + "\"}\n";
}

// A client on a non-blocking socket: what it has to send goes out as the kernel takes it, what
// comes back is kept line by line.
class RawClient {
public:
    // An empty path leaves the socket unconnected, for a test that has to create its sockets
    // before it lowers the descriptor limit.
    explicit RawClient(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (!path.isEmpty())
            connectTo(path);
    }
    ~RawClient() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // A local connect succeeds as soon as it stands in the listen queue, before the server accepts
    // it. Clients beyond the server's limit therefore connect as well and simply wait.
    bool connectTo(const QString& path) {
        sockaddr_un address;
        std::memset(&address, 0, sizeof(address));
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        return ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }

    // Only queues the data; it goes out in pump(), so nothing moves until the next pumpUntil().
    void send(const QByteArray& data) { outbox_ += data; }
    // When it is off, replies fill the kernel's buffer and then have to wait in the server.
    void setReading(bool reading) { reading_ = reading; }

    // One round: sends what the kernel takes, reads what is there when reading.
    void pump() {
        // The kernel may take only part of the data, so what is left stays for the next round.
        // MSG_NOSIGNAL turns a closed connection into an error and not a signal that would end the
        // test process.
        while (!outbox_.isEmpty()) {
            const ssize_t sent =
                ::send(fd_, outbox_.constData(), static_cast<size_t>(outbox_.size()), MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            // A line counts as sent once its newline has gone: of "ab\ncd\n" with 4 bytes taken,
            // one line is counted and "d\n" remains.
            linesSent_ += outbox_.left(static_cast<int>(sent)).count('\n');
            outbox_.remove(0, static_cast<int>(sent));
        }
        char buffer[65536];
        ssize_t got = 0;
        // The socket does not block, so recv gives a value below 1 both when nothing is there and
        // when the server has closed; either ends the round.
        while (reading_ && (got = ::recv(fd_, buffer, sizeof(buffer), 0)) > 0)
            inbox_.append(buffer, static_cast<int>(got));
    }

    // Complete lines sent so far, and the part of a line still waiting to go.
    int linesSent() const { return linesSent_; }
    bool hasUnsentLine() const { return !outbox_.isEmpty(); }
    void dropUnsent() { outbox_.clear(); }

    // The replies that have arrived, taken out.
    std::vector<QJsonObject> takeReplies() {
        std::vector<QJsonObject> replies;
        int end;
        // An incomplete last line stays in the buffer until its newline arrives in a later round.
        while ((end = inbox_.indexOf('\n')) >= 0) {
            replies.push_back(QJsonDocument::fromJson(inbox_.left(end)).object());
            inbox_.remove(0, end + 1);
        }
        return replies;
    }

private:
    int fd_ = -1;
    QByteArray outbox_;
    QByteArray inbox_;
    int linesSent_ = 0;
    bool reading_ = true;
};

// Carries no id, so it is a notification and gets no reply of its own; `params` names the request
// to cancel.
QByteArray cancellation(const QByteArray& params) {
    return R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":)" + params + "}\n";
}

// The missing "result" is checked as well, because a reply must not carry both an outcome and an
// error.
bool isCancelledReply(const QJsonObject& reply) {
    const QJsonObject error = reply["error"].toObject();
    return error["code"] == kRequestCancelledCode && error["message"] == "request cancelled" &&
           !reply.contains("result");
}

// Runs a server on a socket in a temporary folder, with its clients in the same thread. Nothing
// advances by itself: pumpUntil() moves the clients and the event loop in turn, and each wait in
// the tests goes through it.
class AutomationServer : public testing::Test {
protected:
    // The globals still hold the previous test's values and are reset first. The message handler
    // goes in before the server starts, so that its earliest warnings are caught.
    void SetUp() override {
        warnings.clear();
        ticks = 0;
        previousHandler_ = qInstallMessageHandler(&collect);
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.path() + "/s";
        server_ = std::make_unique<Vel_AutomationServer>(probes());
        ASSERT_TRUE(server_->start(path_));
    }

    // The order matters. Clearing `held` frees a task that a failed test left waiting; then
    // clients and server go, and the loop runs until the scheduler has no task left. The old
    // message handler returns last.
    void TearDown() override {
        held = false;
        clients_.clear();
        server_.reset();
        // The task ends at its next turn.
        pumpUntil([] { return TaskScheduler::instance()->taskCount() == 0; });
        qInstallMessageHandler(previousHandler_);
    }

    // The client lives behind a pointer, so the returned reference stays valid while the vector
    // grows. It ends when the slot is reset or erased.
    RawClient& client(const QString& path) {
        clients_.push_back(std::make_unique<RawClient>(path));
        return *clients_.back();
    }

    // Rounds of every client and the event loop until `done`, within a bound.
    bool pumpUntil(const std::function<bool()>& done, int boundMs = kBoundMs) {
        QElapsedTimer clock;
        clock.start();
        // The condition is checked before the first round and again before the time limit, so a
        // result reached in the last round still counts.
        while (!done()) {
            if (clock.elapsed() > boundMs)
                return false;
            // A test may close a client by resetting its slot, which leaves a null pointer in the
            // vector.
            for (auto& c : clients_)
                if (c)
                    c->pump();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The peak is sampled between rounds, on the server's own count. In TearDown the
            // server is already gone, hence the null check.
            maxWaiting_ = std::max(maxWaiting_, server_ ? server_->waitingBytes() : 0);
        }
        return true;
    }

    // Rounds until `client` has `count` replies, gathered into `replies`.
    bool repliesArrive(RawClient& c, std::vector<QJsonObject>& replies, size_t count) {
        // Replies are added to those already in `replies`, so `count` is a total and callers clear
        // the vector between phases. More than `count` may arrive.
        return pumpUntil([&] {
            for (const QJsonObject& reply : c.takeReplies())
                replies.push_back(reply);
            return replies.size() >= count;
        });
    }

    // Holds the testing task in a request of `holder` until `held` is cleared.
    void holdTheTask(RawClient& holder) {
        // Set before the request is sent, or hold() could finish before the test notices that it
        // ran. When this helper is done, further requests wait behind the held one.
        held = true;
        holder.send(request("hold", "[]", 0));
        ASSERT_TRUE(pumpUntil([] { return holding; }));
    }

    QTemporaryDir folder_;
    QString path_;
    std::unique_ptr<Vel_AutomationServer> server_;
    std::vector<std::unique_ptr<RawClient>> clients_;
    // The highest count of waiting bytes seen since the test began; it never goes down.
    qint64 maxWaiting_ = 0;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(AutomationServer, ServesAtMostTheLimitOfClientsAndTheNextWhenOneCloses) {
    for (int i = 0; i < Vel_AutomationServer::kMaxConnections; ++i)
        client(path_);
    ASSERT_TRUE(pumpUntil(
        [&] { return server_->connectionCount() == Vel_AutomationServer::kMaxConnections; }));
    // These two connect into the listen queue and send at once, but their requests stay unread
    // until the server accepts them.
    RawClient& next = client(path_);
    RawClient& after = client(path_);
    next.send(request("echo", R"(["next"])", 1));
    after.send(request("echo", R"(["after"])", 2));
    ASSERT_TRUE(pumpUntil([&] { return !server_->isAccepting(); }));
    EXPECT_EQ(server_->connectionCount(), Vel_AutomationServer::kMaxConnections);

    // Resetting closes the connection but keeps the slot, so the first kMaxConnections slots are
    // still the original clients when they are erased below.
    clients_.front().reset();
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(next, replies, 1));
    EXPECT_EQ(replies.at(0)["result"], "next");
    // The freed place went to `next`, so the count is back at the limit.
    EXPECT_EQ(server_->connectionCount(), Vel_AutomationServer::kMaxConnections);
    EXPECT_FALSE(server_->isAccepting()) << "the one after still waits";
    EXPECT_EQ(warningsWith("64 clients at once on " + path_), 1) << "logged once";

    // Takes out the original clients, the emptied slot included, and leaves `next` and `after`
    // with their references valid.
    clients_.erase(clients_.begin(), clients_.begin() + Vel_AutomationServer::kMaxConnections);
    replies.clear();
    ASSERT_TRUE(repliesArrive(after, replies, 1));
    EXPECT_EQ(replies.at(0)["result"], "after");
    ASSERT_TRUE(pumpUntil([&] { return server_->isAccepting(); }));
}

// The process runs out of descriptors before the server reaches its own limit on clients. It then
// has to stop accepting and start again when a descriptor comes free.
TEST_F(AutomationServer, AcceptsAgainWhenAClientClosesAfterDescriptorsRanOut) {
    const int kClients = 6;
    std::vector<RawClient*> waiting;
    waiting.reserve(kClients);
    // Created before the limit drops, because these sockets use descriptors of this same process.
    for (int i = 0; i < kClients; ++i)
        waiting.push_back(&client(QString()));
    // Room for two more descriptors from the lowest free one.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    // The limit is one above the highest number allowed: with 30 as the lowest free one it becomes
    // 32, which leaves 30 and 31.
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree) + 2;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int i = 0; i < kClients; ++i) {
        // Connecting needs no new descriptor, so all six clients get into the queue even though
        // the server cannot accept them all.
        ASSERT_TRUE(waiting[i]->connectTo(path_)) << std::strerror(errno);
        waiting[i]->send(request("echo", "[\"" + QByteArray::number(i) + "\"]", i));
    }
    // From here until the limit is restored, results are stored and not asserted, since a failing
    // ASSERT would leave the test with the limit still lowered.
    const bool paused = pumpUntil([&] { return !server_->isAccepting(); });
    // Clients are accepted in the order in which they connected, so this count is also the index
    // of the first one still waiting.
    const int served = server_->connectionCount();
    std::vector<QJsonObject> replies;
    const bool firstAnswered = paused && served > 0 && repliesArrive(*waiting[0], replies, 1);

    // The first client leaves: its descriptor takes the next one in.
    clients_.front().reset();
    std::vector<QJsonObject> nextReplies;
    const bool nextAnswered = paused && repliesArrive(*waiting[served], nextReplies, 1);
    const int servedAfter = server_->connectionCount();
    ::setrlimit(RLIMIT_NOFILE, &before);

    ASSERT_TRUE(paused);
    EXPECT_GT(served, 0);
    EXPECT_LT(served, kClients);
    EXPECT_TRUE(firstAnswered);
    ASSERT_TRUE(nextAnswered);
    // Each client sent its own index, so the answer proves that the next in line got in.
    EXPECT_EQ(nextReplies.at(0)["result"], QString::number(served));
    // The client's own descriptor was freed as well: it lives in this process too.
    EXPECT_GE(servedAfter, served);
    EXPECT_EQ(warningsWith("cannot accept a client on " + path_ + " (Too many open files)"), 1)
        << qPrintable(warnings.join('\n'));
    // With descriptors again every client that waited gets in.
    EXPECT_TRUE(pumpUntil([&] { return server_->connectionCount() == kClients - 1; }));
    EXPECT_TRUE(pumpUntil([&] { return server_->isAccepting(); }));
}

TEST_F(AutomationServer, BoundsTheRequestBytesWaitingAcrossAllClients) {
    RawClient& holder = client(path_);
    holdTheTask(holder);
    const int kFloods = 4;
    const int kLines = 12;
    // The rest of the line takes at most 66 bytes with its newline, so with 100 held back a
    // request stays just under the line limit.
    const int padding = kMaxRequestBytes - 100;
    std::vector<RawClient*> floods;
    floods.reserve(kFloods);
    for (int f = 0; f < kFloods; ++f) {
        floods.push_back(&client(path_));
        // Together half as much again as the bound, none run before the task is let go.
        for (int i = 0; i < kLines; ++i)
            floods.back()->send(request("nothing", "[]", i, padding));
    }
    ASSERT_TRUE(pumpUntil([&] { return !server_->hasRoomForWaitingBytes(); }));
    // What the clients could still send stays in the kernel.
    int rounds = 0;
    // The condition counts its own checks and comes true at the 51st, so exactly 50 rounds run. In
    // these the server must not read beyond what it already holds.
    pumpUntil([&] { return ++rounds > kSettleRounds; });
    // The bound may be overshot by what is read per client around the moment it is reached: two
    // full lines for each of the four floods, eight in all.
    const qint64 allowance = qint64{kFloods} * 2 * kMaxRequestBytes;
    EXPECT_LE(maxWaiting_, Vel_AutomationServer::kMaxWaitingBytes + allowance);
    RecordProperty("most bytes waiting", std::to_string(maxWaiting_));
    EXPECT_EQ(warningsWith("bytes wait across the clients of " + path_), 1);

    // Once the task is free, the queued requests run, room appears, and the server has to read
    // what stayed in the kernel without losing a line.
    held = false;
    for (RawClient* flood : floods) {
        std::vector<QJsonObject> replies;
        ASSERT_TRUE(repliesArrive(*flood, replies, kLines));
        for (int i = 0; i < kLines; ++i)
            EXPECT_EQ(replies.at(static_cast<size_t>(i))["id"], i) << "in order, none lost";
    }
    // Closing the clients must give back the bytes counted for them, or the room would shrink for
    // good.
    clients_.clear();
    EXPECT_TRUE(pumpUntil([&] { return server_->waitingBytes() == 0; })) << server_->waitingBytes();
}

TEST_F(AutomationServer, HalfLinesOfManyClientsHoldUpNoWholeRequest) {
    // Together past the bound, each within the line limit.
    const int kHalves = 40;
    // The start of a request followed by filler, with no newline: kMaxRequestBytes - 980 bytes
    // that stay within the line limit but never form a request.
    const QByteArray half =
        request("echo", R"(["half"])", 5).left(20) + QByteArray(kMaxRequestBytes - 1000, 'h');
    std::vector<RawClient*> halves;
    halves.reserve(kHalves);
    for (int i = 0; i < kHalves; ++i) {
        halves.push_back(&client(path_));
        halves.back()->send(half);
    }
    // Here unfinished lines alone use up the room, so running requests cannot free any of it.
    ASSERT_TRUE(pumpUntil([&] { return !server_->hasRoomForWaitingBytes(); }));
    // A client with nothing waiting may always finish its line, so it is answered.
    RawClient& polite = client(path_);
    polite.send(request("echo", R"(["polite"])", 7));
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(polite, replies, 1));
    EXPECT_EQ(replies.at(0)["result"], "polite");
    // The 40 unfinished clients are still connected: the room was not won by dropping them.
    EXPECT_EQ(server_->connectionCount(), kHalves + 1);
    clients_.clear();
    EXPECT_TRUE(pumpUntil([&] { return server_->waitingBytes() == 0; })) << server_->waitingBytes();
}

TEST_F(AutomationServer, AClientThatDoesNotReadItsRepliesHoldsUpNobodyElse) {
    RawClient& lazy = client(path_);
    // Turned off before anything is sent, so that no reply is taken early.
    lazy.setReading(false);
    const int kReplyCharacters = kMaxRequestBytes / 2;
    const int kRequests = 80; // replies of 40 MiB, more than the bound
    // The requests themselves are tiny, so the bound can only be reached because unsent replies
    // count as waiting bytes too.
    for (int i = 0; i < kRequests; ++i)
        lazy.send(request("filler", "[" + QByteArray::number(kReplyCharacters) + "]", i));
    ASSERT_TRUE(pumpUntil([&] { return !server_->hasRoomForWaitingBytes(); }));
    int rounds = 0;
    pumpUntil([&] { return ++rounds > kSettleRounds; });
    EXPECT_LE(maxWaiting_, Vel_AutomationServer::kMaxWaitingBytes + 4 * qint64{kMaxRequestBytes});

    // This client joins while the replies to the first still fill the room, and has to be answered
    // all the same.
    RawClient& other = client(path_);
    other.send(request("echo", R"(["served"])", 1));
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(other, replies, 1));
    EXPECT_EQ(replies.at(0)["result"], "served");

    // Reading again drains the replies and makes room, after which the requests that were held
    // back run too, still in order.
    lazy.setReading(true);
    replies.clear();
    ASSERT_TRUE(repliesArrive(lazy, replies, kRequests));
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(replies.at(static_cast<size_t>(i))["id"], i) << "in order, none lost";
    EXPECT_EQ(replies.back()["result"].toString().size(), kReplyCharacters);
    clients_.clear();
    EXPECT_TRUE(pumpUntil([&] { return server_->waitingBytes() == 0; })) << server_->waitingBytes();
}

TEST_F(AutomationServer, AQueuedRequestThatIsCancelledIsAnsweredAtOnceAndNeverRuns) {
    struct Case {
        const char* what;
        QByteArray request;
        QByteArray cancellation;
        QJsonValue id;
    };
    // The id is named either in an array or in an object. The text id is written out by hand
    // because request() takes only a number.
    const Case cases[] = {
        {"params as an array", request("tick", "[]", 4), cancellation("[4]"), 4},
        {"params as an object", request("tick", "[]", 5), cancellation(R"({"id":5})"), 5},
        {"a text id",
         R"({"jsonrpc":"2.0","method":"tick","params":[],"id":"t"})"
         "\n",
         cancellation(R"(["t"])"), "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient& holder = client(path_);
        holdTheTask(holder);
        RawClient& canceller = client(path_);
        // The request goes first and its cancellation last on the same connection, so the server
        // already knows the id when the cancellation arrives.
        canceller.send(c.request);
        canceller.send(cancellation("[99]")); // no request of this client: nothing happens
        canceller.send(c.cancellation);
        std::vector<QJsonObject> replies;
        // While the task is still held: the reply does not wait for the request's turn.
        ASSERT_TRUE(repliesArrive(canceller, replies, 1));
        EXPECT_TRUE(isCancelledReply(replies.at(0)))
            << QJsonDocument(replies.at(0)).toJson().data();
        // The comparison includes the JSON type, so a text id has to come back as text.
        EXPECT_EQ(replies.at(0)["id"], c.id);
        held = false;
        replies.clear();
        // With the held request answered, the cancelled one would be next in turn. `ticks` is not
        // reset between the cases, so it has to stay 0 through all of them.
        ASSERT_TRUE(repliesArrive(holder, replies, 1));
        EXPECT_EQ(ticks, 0) << "the cancelled request ran";
        EXPECT_TRUE(canceller.takeReplies().empty()) << "one reply per request";
        clients_.clear();
    }
    EXPECT_TRUE(pumpUntil([&] { return server_->waitingBytes() == 0; })) << server_->waitingBytes();
}

TEST_F(AutomationServer, ARunningRequestThatIsCancelledIsAnsweredWithTheCancellation) {
    RawClient& c = client(path_);
    c.send(request("untilCancelled", "[]", 7));
    // The cancellation is sent only after the probe reports that it runs; earlier it would test
    // the queued case instead.
    ASSERT_TRUE(pumpUntil([] { return waitingForCancellation; }));
    c.send(cancellation("[7]"));
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(c, replies, 1));
    // The probe itself returns true when it ends, and that result must not reach the client: the
    // cancellation takes its place.
    EXPECT_TRUE(isCancelledReply(replies.at(0))) << QJsonDocument(replies.at(0)).toJson().data();
    EXPECT_EQ(replies.at(0)["id"], 7);
    // The client's next request is served as usual.
    c.send(request("tick", "[]", 8));
    replies.clear();
    ASSERT_TRUE(repliesArrive(c, replies, 1));
    EXPECT_EQ(replies.at(0)["result"], 1);
}

TEST_F(AutomationServer, EveryRequestWithAnIdIsAnsweredOnceWhenSomeAreCancelled) {
    const int kRequests = 60;
    RawClient& holder = client(path_);
    holdTheTask(holder);
    RawClient& c = client(path_);
    for (int id = 1; id <= kRequests; ++id)
        c.send(request("tick", "[]", id));
    // Cancels 3, 6 and so on up to 60: 20 of the 60 requests, which leaves 40 to run.
    for (int id = 3; id <= kRequests; id += 3)
        c.send(cancellation("[" + QByteArray::number(id) + "]"));
    // Waits until 80 lines, 60 requests and 20 cancellations, have left the client. The
    // expectations below need a cancellation to arrive before its request has its turn.
    ASSERT_TRUE(pumpUntil([&] { return c.linesSent() == kRequests + kRequests / 3; }));
    held = false;
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(c, replies, kRequests));
    int rounds = 0;
    // Some further rounds give a wrong second reply time to arrive; without them it would go
    // unnoticed.
    pumpUntil([&] { return ++rounds > kSettleRounds; });
    for (const QJsonObject& late : c.takeReplies())
        replies.push_back(late);
    ASSERT_EQ(replies.size(), static_cast<size_t>(kRequests));
    // Indexed by id, with place 0 unused since the ids start at 1.
    std::vector<int> answered(kRequests + 1, 0);
    for (const QJsonObject& reply : replies) {
        const int id = reply["id"].toInt();
        ASSERT_TRUE(id >= 1 && id <= kRequests) << QJsonDocument(reply).toJson().data();
        ++answered.at(static_cast<size_t>(id));
        EXPECT_EQ(isCancelledReply(reply), id % 3 == 0) << "request " << id;
    }
    for (int id = 1; id <= kRequests; ++id)
        EXPECT_EQ(answered.at(static_cast<size_t>(id)), 1) << "request " << id;
    // The counter confirms from the server's side that the cancelled requests did not run and then
    // merely have their results replaced.
    EXPECT_EQ(ticks, kRequests - kRequests / 3);
}

// Ids belong to a connection, so the same number from another client names nothing there.
TEST_F(AutomationServer, ACancellationOfAnotherClientsIdCancelsNothing) {
    RawClient& holder = client(path_);
    holdTheTask(holder);
    RawClient& owner = client(path_);
    RawClient& stranger = client(path_);
    owner.send(request("tick", "[]", 5));
    // Waits until the owner's request is on its way before the stranger's cancellation goes out,
    // so that there is a request 5 it could wrongly hit.
    ASSERT_TRUE(pumpUntil([&] { return owner.linesSent() == 1; }));
    stranger.send(cancellation("[5]"));
    ASSERT_TRUE(pumpUntil([&] { return stranger.linesSent() == 1; }));
    held = false;
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(owner, replies, 1));
    EXPECT_EQ(replies.at(0)["result"], 1);
    // A cancellation that matches nothing is passed over in silence, without an error reply.
    EXPECT_TRUE(stranger.takeReplies().empty());
}

TEST_F(AutomationServer, ACancelledRequestOfAClosedConnectionIsAnsweredToNobody) {
    RawClient& leaving = client(path_);
    leaving.send(request("untilCancelled", "[]", 1));
    leaving.send(request("tick", "[]", 2));
    ASSERT_TRUE(pumpUntil([] { return waitingForCancellation; }));
    // Closes the connection with its first request running and its second still queued, so both
    // ways of dropping a request are covered.
    clients_.clear();
    RawClient& next = client(path_);
    next.send(request("tick", "[]", 3));
    std::vector<QJsonObject> replies;
    ASSERT_TRUE(repliesArrive(next, replies, 1));
    // The new client's tick is the first to run: with request 2 still in the queue the answer
    // would have been 2.
    EXPECT_EQ(replies.at(0)["result"], 1) << "the closed connection's queue was dropped";
    // The running probe has left its loop, so a closed connection counts as a cancellation for the
    // request it was waiting on.
    EXPECT_FALSE(waitingForCancellation);
    EXPECT_TRUE(pumpUntil([&] { return server_->waitingBytes() == 0; })) << server_->waitingBytes();
}

} // namespace

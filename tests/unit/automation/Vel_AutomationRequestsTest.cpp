// Each client's own reason: a request starts with its client's reason, leaves its own in the
// client and in the reply, and a request that is no toolkit call keeps the one it found.
#include "Vel_AutomationRequests.h"

#include "Vel_FailureReason.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace Vel_Automation;

const QByteArray kReply = "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":false}\n";

QJsonObject parsed(const QByteArray& line) {
    EXPECT_TRUE(line.endsWith('\n'));
    return QJsonDocument::fromJson(line).object();
}

} // namespace

TEST(AutomationRequests, KeepsEachClientsReason) {
    QString first;
    QString second;
    const QByteArray failed = runClientRequest(first, [] {
        Vel_Toolkit::Detail::fail("probe", "A", "it \"failed\"");
        return kReply;
    });
    EXPECT_EQ(first, "probe(\"A\"): it \"failed\"");
    EXPECT_EQ(parsed(failed)["reason"], first);
    EXPECT_EQ(parsed(failed)["result"], false);
    // The second client succeeds; the first one's reason is untouched.
    runClientRequest(second, [] {
        Vel_Toolkit::Detail::clearFailureReason();
        return kReply;
    });
    EXPECT_TRUE(second.isEmpty());
    // A request that is no toolkit call sees and keeps its client's reason.
    QString seen;
    const QByteArray reply = runClientRequest(first, [&] {
        seen = Vel_Toolkit::lastFailureReason();
        return kReply;
    });
    EXPECT_EQ(seen, first);
    EXPECT_EQ(parsed(reply)["reason"], first);
    EXPECT_EQ(runClientRequest(second, [] { return kReply; }), kReply) << "no reason, no member";
}

TEST(AutomationRequests, AddsNoReasonToWhatIsNoReply) {
    EXPECT_EQ(withReason(QByteArray(), "why"), QByteArray());
    EXPECT_EQ(withReason(kReply, QString()), kReply);
}

TEST(AutomationRequests, AsksTheServersCancellationCheck) {
    EXPECT_FALSE(requestCancelled());
    bool cancelled = true;
    setCancellationCheck([&] { return cancelled; });
    EXPECT_TRUE(requestCancelled());
    cancelled = false;
    EXPECT_FALSE(requestCancelled());
    setCancellationCheck({});
    EXPECT_FALSE(requestCancelled());
}

// A client's call against a peer that answers, or closes the connection:
// closed by a process still listening is a refusal, closed as the process
// goes (its socket removed first, as the endpoint does) is the request having
// ended the program.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ipc/client.h"
#include "ipc/frame.h"
#include "ipc/socket.h"
#include "temp_folder.h"

using namespace tivvel::ipc;

namespace {

enum class Peer { Answers, ClosesAndListensOn, EndsAfterTheRequest };

CallResult CallAgainst(Peer peer, const std::string& folder) {
  std::string path = SocketPath(folder, 4242), error;
  Fd listener = Listen(path, error);
  EXPECT_TRUE(listener) << error;
  std::thread server([&] {
    pollfd p{listener.Get(), POLLIN, 0};
    poll(&p, 1, 20000);
    Fd c(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    std::string readError;
    auto request = ReceiveFrame(c.Get(), kMaxRequest, std::chrono::seconds(20), readError);
    EXPECT_TRUE(request) << readError;
    if (peer == Peer::Answers) SendAll(c.Get(), EncodeFrame("{\"ok\":true}"), std::chrono::seconds(20), readError);
    if (peer == Peer::EndsAfterTheRequest) {
      unlink(path.c_str());
      listener = Fd();
    }
  });
  CallResult r = CallEndpoint(folder, 4242, "[\"idle\"]", std::chrono::seconds(20));
  server.join();
  return r;
}

}  // namespace

TEST(EndpointClient, TellsAnAnswerARefusalAndAnEndApart) {
  TempFolder folder;
  CallResult answered = CallAgainst(Peer::Answers, folder.Path());
  EXPECT_EQ(answered.outcome, CallResult::Outcome::Answered) << answered.error;
  EXPECT_TRUE(answered.reply.Get("ok")->boolean);

  CallResult refused = CallAgainst(Peer::ClosesAndListensOn, folder.Path());
  EXPECT_EQ(refused.outcome, CallResult::Outcome::Failed);
  EXPECT_EQ(refused.error, "device process 4242 closed the connection without answering");

  CallResult ended = CallAgainst(Peer::EndsAfterTheRequest, folder.Path());
  EXPECT_EQ(ended.outcome, CallResult::Outcome::Ended) << ended.error;
}

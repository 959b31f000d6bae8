// TestEditor: the sync editor's end of the live link, for tests: listens on 127.0.0.1 (a
// port the system picks), takes one client at a time and speaks the protocol byte by byte as
// the test tells it. Every wait is bounded by StepMilliseconds. Used by the link's and the
// player's tests.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "sync/EditorProtocol.h"

namespace fixtures {

// How long any one step may take before the test gives up on it.
constexpr int StepMilliseconds = 5000;

class TestEditor {
 public:
  // Listens on `port`, or on a port the system picks for 0.
  explicit TestEditor(uint16_t port = 0) {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(::listen(Listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
    Port = ntohs(address.sin_port);
  }
  ~TestEditor() {
    Drop();
    if (Listener >= 0) ::close(Listener);
  }

  // Waits for the client to connect; false after StepMilliseconds.
  bool Accept() {
    Drop();
    pollfd waiting{Listener, POLLIN, 0};
    if (::poll(&waiting, 1, StepMilliseconds) != 1) return false;
    Client = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    return Client >= 0;
  }
  // Accepts, reads the client's greeting and answers it.
  void Greet(const std::string& answer = EditorGreeting) {
    ASSERT_TRUE(Accept()) << "no client connected";
    EXPECT_EQ(Read(ClientGreetingLength), std::string(ClientGreeting, ClientGreetingLength));
    Send(answer);
  }
  void Drop() {
    if (Client >= 0) ::close(Client);
    Client = -1;
  }

  // Exactly `count` bytes from the client; fewer when it waits StepMilliseconds or closes.
  std::string Read(size_t count, int milliseconds = StepMilliseconds) {
    std::string bytes;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (bytes.size() < count && std::chrono::steady_clock::now() < limit) {
      pollfd waiting{Client, POLLIN, 0};
      if (::poll(&waiting, 1, 20) != 1) continue;
      char buffer[256];
      const ssize_t got = ::recv(Client, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
  }
  // The name in the next GET_TRACK.
  std::string ReadGetTrack() {
    const std::string head = Read(5);
    if (head.size() != 5 || head[0] != 2) return "(not GET_TRACK: " + std::to_string(head.size()) + " bytes)";
    const uint32_t length = BigEndian(head.data() + 1);
    return Read(length);
  }
  // The row in the next SET_ROW, or -1.
  int64_t ReadSetRow() {
    const std::string bytes = Read(5);
    return bytes.size() == 5 && bytes[0] == 3 ? BigEndian(bytes.data() + 1) : -1;
  }
  // True when the client sent nothing for `milliseconds`.
  bool Silent(int milliseconds) { return Read(1, milliseconds).empty(); }
  // True when the client closed its end.
  bool ClosedByClient() {
    pollfd waiting{Client, POLLIN, 0};
    char byte;
    return ::poll(&waiting, 1, StepMilliseconds) == 1 && ::recv(Client, &byte, 1, 0) == 0;
  }

  void Send(const std::string& bytes) { ASSERT_EQ(::send(Client, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  void SendBytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int byte : bytes) text += static_cast<char>(byte);
    Send(text);
  }
  static std::string SetKey(uint32_t track, uint32_t row, float value, uint8_t kind) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return std::string(1, '\0') + Field(track) + Field(row) + Field(bits) + std::string(1, static_cast<char>(kind));
  }
  static std::string DeleteKey(uint32_t track, uint32_t row) { return std::string(1, '\1') + Field(track) + Field(row); }
  static std::string SetRow(uint32_t row) { return std::string(1, '\3') + Field(row); }

  uint16_t Port = 0;

 private:
  static std::string Field(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
  }
  static uint32_t BigEndian(const char* bytes) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  }

  int Listener = -1;
  int Client = -1;
};

}  // namespace fixtures

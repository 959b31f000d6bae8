// SyncClient: the link's thread. It sleeps in poll() on the socket and an eventfd the frame
// loop writes to, so a new track, a row to send, room in the ring or the end of the client
// wakes it at once.
//
// Index
//   [address]  "[HOST][:PORT]"
//   [frame]    what the frame loop calls
//   [thread]   connect, greet, serve, retry
#include "sync/SyncClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

// ------------------------------------------------------------------ [address]

bool ParseEditorAddress(const std::string& text, SyncSettings& settings, std::string& error) {
  std::string host = text;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) {
      error = "sync: " + text + ": an address in brackets needs its ']'";
      return false;
    }
    host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') {
      error = "sync: " + text + ": expected ':PORT' after ']'";
      return false;
    }
    if (!rest.empty()) port = rest.substr(1);
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.find(':') != std::string::npos) {
      error = "sync: " + text + ": write an IPv6 address in brackets, as [::1]:1338";
      return false;
    }
  }
  if (text.find(':') != std::string::npos && text.back() == ':') {
    error = "sync: " + text + ": the port is missing after ':'";
    return false;
  }
  uint16_t number = settings.Port;
  if (!port.empty()) {
    unsigned long value = 0;
    const bool digits = port.find_first_not_of("0123456789") == std::string::npos && port.size() <= 5;
    if (digits) value = std::stoul(port);
    if (!digits || value == 0 || value > 65535) {
      error = "sync: " + text + ": the port must be a number from 1 to 65535";
      return false;
    }
    number = static_cast<uint16_t>(value);
  }
  if (!host.empty()) settings.Host = host;
  settings.Port = number;
  error.clear();
  return true;
}

// ------------------------------------------------------------------ [frame]

SyncClient::SyncClient(const SyncSettings& settings, LogLine log)
    : Settings(settings), LogTo(std::move(log)), Events(settings.EventCapacity) {
  WakeDescriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (WakeDescriptor < 0) {
    Log(std::string("sync: cannot start the link: ") + std::strerror(errno));
    return;
  }
  Link = std::thread(&SyncClient::Run, this);
}

SyncClient::~SyncClient() {
  Stopping.store(true, std::memory_order_release);
  Wake();
  if (Link.joinable()) Link.join();
  if (WakeDescriptor >= 0) ::close(WakeDescriptor);
}

uint32_t SyncClient::RequestTrack(const std::string& name) {
  {
    std::lock_guard<std::mutex> hold(NamesLock);
    Names.push_back(name);
  }
  Wake();
  return RequestedCount++;
}

void SyncClient::ShowRow(uint32_t row) {
  if (static_cast<int64_t>(row) == LastRowNamed) return;
  LastRowNamed = row;
  if (!Connected()) return;
  PendingRow.store(row, std::memory_order_release);
  Wake();
}

void SyncClient::Wake() {
  if (WakeDescriptor < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the thread: a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(WakeDescriptor, &one, sizeof one);
}

// ------------------------------------------------------------------ [thread]
namespace {

using Clock = std::chrono::steady_clock;

// How long a connection attempt and the editor's greeting may take.
constexpr int ConnectMilliseconds = 5000;
// The bytes read from the socket at most at a time; messages are 14 bytes at the longest.
constexpr size_t ReadChunk = 16384;

}  // namespace

void SyncClient::Log(const std::string& line) {
  if (LogTo) LogTo(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

std::string SyncClient::Address() const {
  const bool bracket = Settings.Host.find(':') != std::string::npos;
  return (bracket ? "[" + Settings.Host + "]" : Settings.Host) + ":" + std::to_string(Settings.Port);
}

short SyncClient::Wait(int socket, short events, int milliseconds) {
  pollfd watched[2] = {{WakeDescriptor, POLLIN, 0}, {socket, events, 0}};
  const int count = ::poll(watched, socket >= 0 ? 2 : 1, milliseconds);
  if (count <= 0) return 0;  // time out, or a signal: the caller looks again
  if (watched[0].revents & POLLIN) {
    uint64_t ignored = 0;
    [[maybe_unused]] const ssize_t read = ::read(WakeDescriptor, &ignored, sizeof ignored);
  }
  return socket >= 0 ? watched[1].revents : 0;
}

bool SyncClient::Deliver(const EditorEvent& event) {
  while (!Events.Push(event)) {
    // The frame loop is behind: wait for it rather than lose a key. The editor waits
    // meanwhile, as its sends fill the socket.
    if (!ReportedBehind) {
      Log("sync: the frame loop is " + std::to_string(Events.Capacity()) + " messages behind the editor; reading waits for it");
      ReportedBehind = true;
    }
    WaitingForRoom.store(true, std::memory_order_release);
    if (Stopping.load(std::memory_order_acquire)) return false;
    Wait(-1, 0, 100);
  }
  WaitingForRoom.store(false, std::memory_order_release);
  return !Stopping.load(std::memory_order_acquire);
}

void SyncClient::Run() {
  bool reported = false;  // the line for a failed attempt is printed once until a connection
  while (!Stopping.load(std::memory_order_acquire)) {
    const Clock::time_point attempt = Clock::now();
    std::string failure;
    const int socket = Connect(failure);
    if (socket >= 0) {
      reported = false;
      Serve(socket);
      ::close(socket);
    } else if (!failure.empty() && !reported) {
      Log(failure + "; trying again every " + (Settings.RetryMilliseconds == 1000 ? std::string("second") : std::to_string(Settings.RetryMilliseconds) + " ms"));
      reported = true;
    }
    const Clock::time_point next = attempt + std::chrono::milliseconds(Settings.RetryMilliseconds);
    while (!Stopping.load(std::memory_order_acquire) && Clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      Wait(-1, 0, static_cast<int>(left) + 1);
    }
  }
}

int SyncClient::Connect(std::string& failure) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(Settings.Port);
  const int resolved = ::getaddrinfo(Settings.Host.c_str(), port.c_str(), &hints, &found);
  if (resolved != 0) {
    failure = "sync: cannot find " + Address() + " (" + ::gai_strerror(resolved) + ")";
    return -1;
  }

  int socket = -1;
  int cause = 0;
  for (const addrinfo* address = found; address != nullptr && socket < 0; address = address->ai_next) {
    socket = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (socket < 0) {
      cause = errno;
      continue;
    }
    int error = ::connect(socket, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
      const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(ConnectMilliseconds);
      short ready = 0;
      while (ready == 0 && !Stopping.load(std::memory_order_acquire) && Clock::now() < limit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
        ready = Wait(socket, POLLOUT, static_cast<int>(left) + 1);
      }
      error = ready == 0 ? ETIMEDOUT : 0;
      socklen_t length = sizeof error;
      if (ready != 0 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    }
    if (error != 0) {
      cause = error;
      ::close(socket);
      socket = -1;
    }
  }
  ::freeaddrinfo(found);
  if (Stopping.load(std::memory_order_acquire)) {
    if (socket >= 0) ::close(socket);
    return -1;
  }
  if (socket < 0) {
    failure = "sync: cannot connect to " + Address() + " (" + std::strerror(cause) + ")";
    return -1;
  }
  // Rows and requests are a few bytes each and should go at once.
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  // The greeting: ours out whole, then the editor's 12 bytes back.
  std::string out(ClientGreeting, ClientGreetingLength);
  char answer[EditorGreetingLength];
  size_t got = 0;
  bool closed = false;
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(ConnectMilliseconds);
  while (got < EditorGreetingLength && !Stopping.load(std::memory_order_acquire) && Clock::now() < limit) {
    if (!out.empty()) {
      const ssize_t sent = ::send(socket, out.data(), out.size(), MSG_NOSIGNAL);
      if (sent > 0) out.erase(0, static_cast<size_t>(sent));
      else if (errno != EAGAIN && errno != EINTR) break;
    }
    const ssize_t count = ::recv(socket, answer + got, EditorGreetingLength - got, 0);
    if (count > 0) got += static_cast<size_t>(count);
    else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
      closed = true;
      break;
    }
    else {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
      Wait(socket, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), static_cast<int>(left) + 1);
    }
  }
  if (got == EditorGreetingLength && std::memcmp(answer, EditorGreeting, EditorGreetingLength) == 0) return socket;
  ::close(socket);
  if (!Stopping.load(std::memory_order_acquire)) {
    if (got == EditorGreetingLength) {
      failure = "sync: " + Address() + " did not greet as a sync editor (not \"hello, demo!\")";
    } else if (closed) {
      failure = "sync: " + Address() + " closed the connection before greeting";
    } else {
      failure = "sync: " + Address() + " did not greet within " + std::to_string(ConnectMilliseconds / 1000) + " s";
    }
  }
  return -1;
}

void SyncClient::Serve(int socket) {
  // Rows shown before the editor was there are stale: at a connection the editor leads.
  PendingRow.store(-1, std::memory_order_release);
  ReportedBehind = false;
  IsConnected.store(true, std::memory_order_release);
  Log("sync: connected to " + Address());

  std::string out;
  std::vector<uint8_t> in;
  in.reserve(2 * ReadChunk);
  size_t readFrom = 0;  // the first byte of `in` not yet parsed
  uint32_t sentTracks = 0;
  std::string ending;  // the line that ends the connection; empty when the client stops

  const auto deliver = [this](EditorEvent::Type what, uint32_t track) {
    EditorEvent event;
    event.What = what;
    event.Track = track;
    return Deliver(event);
  };
  bool running = deliver(EditorEvent::Type::Connected, 0);
  while (running && !Stopping.load(std::memory_order_acquire)) {
    // Requests first, in order: the editor answers each GET_TRACK with its keys. The frame
    // loop hears of each request before any key that answers it, which is parsed later.
    const uint32_t requested = sentTracks;
    {
      std::lock_guard<std::mutex> hold(NamesLock);
      for (; sentTracks < Names.size(); ++sentTracks) AppendGetTrack(Names[sentTracks], out);
    }
    for (uint32_t track = requested; running && track < sentTracks; ++track) {
      running = deliver(EditorEvent::Type::TrackRequested, track);
    }
    const int64_t row = PendingRow.exchange(-1, std::memory_order_acq_rel);
    if (row >= 0) AppendSetRow(static_cast<uint32_t>(row), out);

    while (!out.empty()) {
      const ssize_t sent = ::send(socket, out.data(), out.size(), MSG_NOSIGNAL);
      if (sent > 0) out.erase(0, static_cast<size_t>(sent));
      else break;
    }

    // Every whole message received so far goes to the frame loop.
    for (;;) {
      EditorEvent event;
      size_t used = 0;
      std::string problem;
      const ParseOutcome outcome = ParseEditorMessage(in.data() + readFrom, in.size() - readFrom, sentTracks, event, used, problem);
      if (outcome == ParseOutcome::Incomplete) break;
      if (outcome == ParseOutcome::Malformed) {
        ending = "sync: " + Address() + " sent a malformed message (" + problem + "); connection closed";
        running = false;
        break;
      }
      readFrom += used;
      if (!Deliver(event)) {
        running = false;
        break;
      }
    }
    if (!running) break;
    if (readFrom > ReadChunk) {
      in.erase(in.begin(), in.begin() + static_cast<ptrdiff_t>(readFrom));
      readFrom = 0;
    }

    const short ready = Wait(socket, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), -1);
    if (ready & (POLLIN | POLLHUP | POLLERR)) {
      const size_t had = in.size();
      in.resize(had + ReadChunk);
      const ssize_t count = ::recv(socket, in.data() + had, ReadChunk, 0);
      in.resize(had + static_cast<size_t>(count > 0 ? count : 0));
      if (count == 0) {
        ending = "sync: " + Address() + " closed the connection; the tracks keep their last values";
        running = false;
      } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
        ending = "sync: the connection to " + Address() + " failed (" + std::strerror(errno) + "); the tracks keep their last values";
        running = false;
      }
    }
  }
  IsConnected.store(false, std::memory_order_release);
  if (Stopping.load(std::memory_order_acquire)) return;
  if (!ending.empty()) Log(ending);
  deliver(EditorEvent::Type::Disconnected, 0);
}

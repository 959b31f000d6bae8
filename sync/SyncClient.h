// SyncClient: the live link to a running sync editor, as its TCP client. It owns its socket
// and a thread of its own, which connects (retrying every second while no editor answers),
// greets, requests tracks, sends rows and reads the editor's messages. The frame loop's
// thread gives it track names and rows and drains its events once a frame, as plain data,
// without allocating or waiting. Touches neither GL nor SDL.
//
// Frame loop, once a frame:
//   client.Drain([&](const EditorEvent& event) { ApplyEditorKeys(event, tracks, trackOf);
//                                                /* SetRow: seek, Pause: pause, ... */ });
//   client.ShowRow(row shown);   // never echoes a row the editor named
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sync/EditorProtocol.h"
#include "sync/EventRing.h"

// Where the editor listens and how the link behaves.
struct SyncSettings {
  std::string Host = "localhost";
  uint16_t Port = 1338;
  int RetryMilliseconds = 1000;  // between attempts to connect
  size_t EventCapacity = 4096;   // events waiting for the frame loop; the link stops reading when full
};

// Reads "[HOST][:PORT]" (an IPv6 address in brackets: "[::1]:1338") into `settings`'s host
// and port; what is left out keeps its default. False with `error` set to one line.
bool ParseEditorAddress(const std::string& text, SyncSettings& settings, std::string& error);

class SyncClient {
 public:
  // Receives each line the link prints ("sync: connected to localhost:1338"), on the link's
  // thread. Null: the lines go to stderr.
  using LogLine = std::function<void(const std::string& line)>;

  // Starts the link's thread, which tries to connect at once.
  explicit SyncClient(const SyncSettings& settings, LogLine log = nullptr);
  // Stops the thread and closes the connection.
  ~SyncClient();
  SyncClient(const SyncClient&) = delete;
  SyncClient& operator=(const SyncClient&) = delete;

  // Frame loop: asks the editor for the track called `name`, now if connected and again at
  // every connection, after the tracks asked for before. Returns its number, which events
  // carry: 0 for the first name, then 1, 2, ... Allocates (at start and at a reload).
  uint32_t RequestTrack(const std::string& name);

  // Frame loop: tells the editor the row shown, unless it is the last row either side
  // named, so a row that came from the editor is never sent back. Rows shown while no
  // editor is connected are not sent. Allocates nothing.
  void ShowRow(uint32_t row);

  // Frame loop: hands every event ready now to apply(const EditorEvent&), oldest first,
  // and returns how many. Allocates nothing; never waits.
  template <typename Apply>
  size_t Drain(Apply&& apply) {
    const size_t ready = Events.Ready();
    EditorEvent event;
    for (size_t i = 0; i < ready && Events.Pop(event); ++i) {
      if (event.What == EditorEvent::Type::SetRow) LastRowNamed = event.Row;
      apply(static_cast<const EditorEvent&>(event));
    }
    if (ready > 0 && WaitingForRoom.load(std::memory_order_acquire)) Wake();
    return ready;
  }

  // True from the editor's greeting until the connection ends.
  bool Connected() const { return IsConnected.load(std::memory_order_acquire); }

 private:
  void Run();
  // Connects and greets; the socket, or -1 with `failure` set (empty when stopping).
  int Connect(std::string& failure);
  // Talks to the editor until the connection ends or the client stops.
  void Serve(int socket);
  // Puts an event in the ring, waiting for the frame loop to make room; false when stopping.
  bool Deliver(const EditorEvent& event);
  // Waits until the wake descriptor or, if given, `socket` has news (events as for poll),
  // at most `milliseconds` (-1: no limit). The socket's returned events, 0 on a wake-up
  // or the time running out.
  short Wait(int socket, short events, int milliseconds);
  void Wake();
  void Log(const std::string& line);
  std::string Address() const;

  const SyncSettings Settings;
  const LogLine LogTo;
  EventRing Events;
  int WakeDescriptor = -1;  // an eventfd: the frame loop and the destructor wake the link's thread

  std::mutex NamesLock;            // guards Names
  std::vector<std::string> Names;  // every track requested, in order

  std::atomic<bool> Stopping{false};
  std::atomic<bool> IsConnected{false};
  std::atomic<bool> WaitingForRoom{false};
  std::atomic<int64_t> PendingRow{-1};  // a row to send, or -1

  bool ReportedBehind = false;  // the link's own: the line for a full ring went out on this connection

  // The frame loop's own.
  uint32_t RequestedCount = 0;
  int64_t LastRowNamed = -1;

  std::thread Link;  // last: started once everything above is ready
};

// EventRing: a fixed ring of EditorEvents from the link's thread (the only writer) to the
// frame loop's (the only reader). Allocated once; pushing and popping never allocate or
// lock. Owned by SyncClient.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "sync/EditorProtocol.h"

class EventRing {
 public:
  // Room for at least `capacity` events (a power of two at least as large).
  explicit EventRing(size_t capacity) : Mask(RoundUp(capacity) - 1), Slots(new EditorEvent[Mask + 1]) {}

  size_t Capacity() const { return Mask + 1; }

  // Writer: false when the ring is full.
  bool Push(const EditorEvent& event) {
    const size_t tail = Tail.load(std::memory_order_relaxed);
    if (tail - Head.load(std::memory_order_acquire) > Mask) return false;
    Slots[tail & Mask] = event;
    Tail.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Reader: the number of events ready now.
  size_t Ready() const { return Tail.load(std::memory_order_acquire) - Head.load(std::memory_order_relaxed); }

  // Reader: takes the oldest event; false when there is none.
  bool Pop(EditorEvent& event) {
    const size_t head = Head.load(std::memory_order_relaxed);
    if (head == Tail.load(std::memory_order_acquire)) return false;
    event = Slots[head & Mask];
    Head.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  static size_t RoundUp(size_t capacity) {
    size_t size = 1;
    while (size < capacity) size <<= 1;
    return size;
  }

  const size_t Mask;
  std::unique_ptr<EditorEvent[]> Slots;
  std::atomic<size_t> Head{0};  // next to pop; written by the reader
  std::atomic<size_t> Tail{0};  // next to push; written by the writer
};

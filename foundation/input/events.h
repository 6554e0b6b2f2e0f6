// The input event queue, the poller and the ruler position marks.
//
// Every interactive loop polls through pollInput, which turns the mouse button and the keyboard into
// EventRecords in one queue of 15, and takes them out with getEvent in the order they came. A full queue
// drops new events. While the pointer moves with a tool mode active, the poller also keeps the pointer
// shape right (arrow outside the page view, the tool's shape inside) and moves the ruler marks.
//
// The page view belongs to the program: it tells the poller its rectangle through InputServices. Until it
// does, there is no page view, so the pointer is always outside it and no ruler mark is drawn.
#pragma once

#include <cstdint>

struct EventRecord {
  std::uint16_t type = 0;   // kEventKey, kEventButtonDown, kEventButtonUp
  std::uint16_t code = 0;   // key: its code; mouse: 0 from the poller, 1 from clickRegion
  std::uint32_t time = 0;   // ticks when queued
  std::int16_t y = 0;       // key events: 0
  std::int16_t x = 0;
  std::uint16_t shift = 0;  // shift state
};

inline constexpr int kEventKey = 1;
inline constexpr int kEventButtonDown = 2;
inline constexpr int kEventButtonUp = 4;
inline constexpr int kEventQueueSize = 15;

// Screen pixels, bounds inclusive.
struct PageViewRect {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// What the program supplies to the poller; an empty slot means the program has none.
struct InputServices {
  bool (*pageViewRect)(PageViewRect* rect) = nullptr;  // false when no page view is shown
};
void setInputServices(const InputServices& services);

int pollInput(int mouseFlag);  // the key code read, or 0
int queueEvent(int type, int code, int y, int x, int shift);  // 0, or -1 when the queue is full
int getEvent(EventRecord* event);  // 1, or 0 when the queue is empty
int putBackEvent(const EventRecord* event);  // appends a copy with a new time; as queueEvent
void clearEventQueue();
void flushInput(int mouseFlag);
void waitButtonRelease();

// Ruler position marks, drawn by exclusive-or: drawing the same marks twice removes them.
void setRulersVisible(int flag);
// While off, the poller leaves the marks where they are (a rubber band marks its own corners).
void setRulerMarksFollow(int flag);
void setRulerMarkPos(int x, int y);
void toggleRulerMarks();
// Marks rows y1, y2 on the vertical ruler and columns x1, x2 on the horizontal ruler; -1 = none.
void xorRulerMarks(int x1, int y1, int x2, int y2);

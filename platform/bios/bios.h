// The BIOS services the programs call, over the shared machine segment's BiosArea.
//
// Keyboard: a ring of 16 words with head and tail indices as at 0040:001A and 0040:001C; it is empty when
// head = tail and full when one more key would make them equal, so it holds at most 15 keys and a key
// arriving at a full ring is dropped. Ticks: 18.2 per second, 32-bit, never wrapping at midnight.
//
// In a headless run (ScriptArea.headless) a poll of the keyboard that finds the ring empty runs the script
// in this process (host::scriptPull) until a step gives input or time, and the tick count is virtual: it
// advances a little on every tick read and every empty poll, and by the script's steps, so a run is the
// same every time. In a window run the ring is fed by the host's window and the ticks come from the
// monotonic clock, counted from a base kept in the segment.
//
// Every function is harmless without a machine: no key, no ticks.
#pragma once

#include <cstdint>

namespace bios {

// INT 16h AH=01h: true when a key is waiting; `key` (when not null) receives it, left in the buffer.
bool keyWaiting(std::uint16_t* key = nullptr);

// INT 16h AH=00h: waits for a key and removes it from the buffer.
std::uint16_t waitKey();

// INT 16h AH=02h: the shift flags (1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt).
std::uint8_t shiftFlags();

// INT 16h AH=05h: puts a key word at the tail of the buffer, as the keyboard interrupt does. False (and
// the key dropped) when the buffer is full.
bool stuffKey(std::uint16_t key);

// INT 21h AH=07h: waits for a key and gives its character without echo; an extended key (ASCII 0) gives 0
// and its scan code on the next call.
std::uint8_t dosReadKey();

// Empties the keyboard buffer: tail := head.
void flushKeyboard();

// INT 1Ah AH=00h: the tick count.
std::uint32_t readTicks();

// BIOS data the programs read: the video mode byte (0040:0049), the equipment word (INT 11h) and the
// model byte (F000:FFFE).
std::uint8_t videoModeByte();
void setVideoModeByte(std::uint8_t mode);
std::uint16_t equipmentWord();
std::uint8_t modelByte();

// The speaker: one beep, counted in the segment.
void beep();
std::uint32_t beepCount();

// Host side: the shift flags the keyboard holds now (the window keeps them current; scripts set them for
// the length of a key).
void setShiftFlags(std::uint8_t flags);

// Headless virtual clock: sub-tick units, so that programs reading the ticks in a busy loop still see the
// same few ticks pass between two script steps.
inline constexpr std::uint64_t kClockUnitsPerTick = 64;
inline constexpr std::uint64_t kClockUnitsPerRead = 1;
inline constexpr std::uint64_t kClockUnitsPerEmptyPoll = 4;
void advanceVirtualClock(std::uint64_t units);

}  // namespace bios

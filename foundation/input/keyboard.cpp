// Keys, shift state, ticks and the machine model, from the machine's BIOS.
#include "foundation/input/devices.h"
#include "platform/bios/bios.h"

int readKey() {
  if (!bios::keyWaiting()) return 0;
  const int key = bios::dosReadKey();
  if (key != 0) return key;
  return bios::dosReadKey() * 256;  // an extended key: its scan code follows
}

int getShiftState() { return bios::shiftFlags() & 0x0F; }

void flushKeyboard() { bios::flushKeyboard(); }

std::uint8_t getMachineModel() { return bios::modelByte(); }

void getTicks(std::uint32_t* ticks) { *ticks = bios::readTicks(); }

int pointInRect(int y, int x, const HitRegion* region) {
  if (region->flags == 0) return 0;
  return region->y1 <= y && y <= region->y2 && region->x1 <= x && x <= region->x2;
}

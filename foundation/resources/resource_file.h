// Reading the shipped resource files (IK.RES, IKM.RES, QV.RES in the program folder). The index of one
// file is read at start-up and stays in memory; getResource then reads one body by id into a new block,
// opening, seeking, reading and closing the file each time, so that no file stays open between calls.
//
// A resource that the program asks for and cannot have is fatal: the missing id (or an unreadable body)
// goes to the debug channel, then the resource failure handler shows "An internal resource manager error
// has occurred." and ends the program with exit code 4. Every id the code asks for is shipped (the
// resource table test checks it, resource_use.h), so this is reached only with a damaged or replaced file.
#pragma once

#include <cstdint>

#include "foundation/memory/memory_manager.h"

inline constexpr const char* kResourceErrorText = "An internal resource manager error has occurred.";
inline constexpr int kResourceErrorExitCode = 4;

// Shows the message and ends the program; it does not return. The default writes the message to the
// standard error stream and exits with code 4; a program with a screen installs one that shows its error
// box and ends through its own exit path (the graphical editors: showResourceFailure of message_boxes.h;
// the print manager: its status screen or box, then it marks its job failed).
using ResourceFailureHandler = void (*)(const char* message);
void setResourceFailureHandler(ResourceFailureHandler handler);

// Makes `fileName` in the program folder the current resource file and reads its index: 0, or 1 when the
// file cannot be opened or is shorter than its index (or there is no memory for it). A previous index is
// freed first.
int loadResourceIndex(const char* fileName);
// Frees the index; no resource file is current afterwards.
void freeResourceIndex();

// Reads the body of `id` (the first index entry with that id) into a new, unlocked block. The element
// count and body length of the index entry are stored through the pointers that are not null; the error
// flag becomes 1 when the id is missing or the body cannot be read, which is fatal (see above). A body of
// length 0, or no memory for it, gives 0 with the error flag 0.
Handle getResource(std::uint16_t id, std::uint16_t* elementCount, std::uint16_t* length, int* errorFlag);
Handle getResourceHandle(std::uint16_t id);
Handle loadResource(std::uint16_t id);

// Loads and locks a string resource; the result points at its text, past the 2-byte head. The handle
// goes out through `handle`; the caller unlocks and frees it. A body that is not a string (no NUL after
// the head) is fatal like a missing id. 0 (and handle 0) when getResource gives 0.
char* getResourceString(std::uint16_t id, Handle* handle);

// Developer aid: "value %d, filePos %ld, length %d, elements %d\n" for each index entry, to standard output.
void dumpResourceIndex();

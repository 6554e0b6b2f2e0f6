// A back end that prints nothing: it records every operation the page loop calls, in order, and
// writes each as one line ("beginPage", "object 3 BOX1", ...) through the byte sink, so that a job's
// output file shows the loop's work. It marks an object done in the last band of a page.
//
// Stand-in for all three back end families until the printer languages are built, and the judge of
// the page loop in the tests.
#pragma once

#include <string>
#include <vector>

#include "print/dispatch/dispatch.h"

struct RecordingOptions {
  int bands = 1;                 // bands per page: an object is done in the last one
  std::string failObjectPrefix = "FAIL";  // an object whose name begins with it fails (result 1)
  std::string failHook;          // a hook of that name ("beginPage", ...) fails
  bool writeToSink = true;
};

void setRecordingOptions(const RecordingOptions& options);
const RecordingOptions& recordingOptions();
// The operations called since the last clear.
const std::vector<std::string>& recordedCalls();
void clearRecordedCalls();
const PrintBackend* recordingBackend();
// The recording back end for every family.
void registerRecordingBackend();

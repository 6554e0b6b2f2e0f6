#include "platform/dos/critical.h"

#include <cstdlib>

#include "platform/dos/service.h"

namespace dos {

namespace {

CriticalErrorHandler installedHandler = nullptr;
DosError lastExtendedError = kNoError;
int injectedErrno = 0;
int injectedCount = 0;
int injectedAfter = 0;

}  // namespace

CriticalErrorHandler setCriticalErrorHandler(CriticalErrorHandler handler) {
  CriticalErrorHandler previous = installedHandler;
  installedHandler = handler;
  return previous;
}

void injectHostError(int errnoValue, int count, int after) {
  injectedErrno = count > 0 ? errnoValue : 0;
  injectedCount = count > 0 ? count : 0;
  injectedAfter = count > 0 && after > 0 ? after : 0;
}

int takeInjectedError() {
  if (injectedCount == 0) return 0;
  if (injectedAfter > 0) {
    --injectedAfter;
    return 0;
  }
  --injectedCount;
  return injectedErrno;
}

void recordExtendedError(DosError error) { lastExtendedError = error; }

DosError extendedError() { return lastExtendedError; }

CriticalAnswer answerCriticalError(const CriticalError& error) {
  if (installedHandler == nullptr) return CriticalAnswer::Fail;
  const CriticalAnswer answer = installedHandler(error);
  if (answer == CriticalAnswer::Abort) std::exit(kCriticalAbortExitCode);
  return answer;
}

}  // namespace dos

// For tests only: one test process at a time writes the machine's classes.
// ctest runs the tests of one program in several processes at once, and the
// registration tests compare the registry before and after.
#ifndef K57260_COM_CLIENT_TESTING_CLASSES_LOCK_WINDOWS_H_
#define K57260_COM_CLIENT_TESTING_CLASSES_LOCK_WINDOWS_H_

#include <windows.h>

namespace com::testing {

class ClassesLock {
 public:
  ClassesLock() : mutex_(CreateMutexW(nullptr, FALSE, L"K57260.TestClasses")) {
    // An abandoned lock (a test that crashed holding it) is ours all the same.
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);
  }
  ~ClassesLock() {
    if (!mutex_) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  ClassesLock(const ClassesLock&) = delete;
  ClassesLock& operator=(const ClassesLock&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace com::testing

#endif  // K57260_COM_CLIENT_TESTING_CLASSES_LOCK_WINDOWS_H_

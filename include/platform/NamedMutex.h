// NamedMutex.h: a system-wide named mutex, as programs use it to find out
// whether another copy of themselves is already running.
//
// Windows: CreateMutexA with the name as given ("Local\..." names are per
// session). POSIX stand-in: an exclusive flock on a lock file named after the
// mutex in $XDG_RUNTIME_DIR, or in /tmp with the user id added; the lock goes
// with the process, as a Windows mutex handle does. Nothing is ever waited on.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct NamedMutex {
    std::intptr_t handle = 0;    // 0: the mutex could not be created
    bool alreadyExisted = false; // another holder had it already (the handle is still valid)
};

// Creates the mutex `name`, not owned; when it already exists, opens it and
// reports so. Returns a zero handle when the OS refuses (E.g. a name that
// belongs to another kind of object, or an unwritable lock folder).
NamedMutex CreateNamedMutex(const std::string& name);

// Closes a handle from CreateNamedMutex; 0 is ignored.
void CloseNamedMutex(std::intptr_t handle);

}  // namespace platform

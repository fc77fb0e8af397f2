#pragma once
// The one check of names that become file paths: profile files, world files,
// level scripts and bug type cards. Such names come from the configuration, the
// console, the external editor and folder listings, so none of them may leave
// its folder or carry bytes a path or a script line would read differently.
// Accepted: ASCII letters, digits, "_", "-" and "."; world and level names may
// also hold "/" between non-empty components. Refused: "..", a "." component,
// a leading or trailing "/", "\", ":", "@", "#", quotes, blanks, control bytes
// and everything else. A refused name is logged at level 2 under the asking
// module and nothing is read or written for it.
#include "source/base/cString.h"

class cModule;

enum class eGameName
{
    kFile,    // one component: profiles, bug types
    kFolders  // components joined by "/": worlds, levels
};

// Whether the name passes, without logging.
bool IsGameNameAllowed(const char* name, eGameName kind);

// The same; a refused name logs "Cannot use <what> name '<name>'. Name not
// allowed." under the reporter (or without a module when null). Control bytes
// of the name are shown as "?" in the message.
bool CheckGameName(const cString& name, eGameName kind, const char* what, const cModule* reporter);

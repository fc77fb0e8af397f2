/*
 * Tests the start conditions and turns a failure into a fatal message box and a false result,
 * leaving the exit to the caller. The folder test works on the relative name "Data"; the full path
 * from GetDataFolder serves only its message. Nothing is kept between calls.
 */
#include "entry/cStartCheck.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/cDiskPath.h"
#include "engine/platform/cMessageBox.h"
#include "engine/platform/cVideoDriver.h"

std::string cStartCheck::GetDataFolder()
{
    char working[PATH_MAX];
    if (::getcwd(working, sizeof working) == nullptr)
    {
        return "Data";
    }
    std::string folder = working;
    // Only the root folder ends in a slash already: "/" gives "/Data", "/home/a" gives
    // "/home/a/Data".
    if (folder.empty() || folder.back() != '/')
    {
        folder += '/';
    }
    return folder + "Data";
}

bool cStartCheck::HasDataFolder()
{
    // Any spelling the file system would find counts, as it does for the files below.
    std::string path;
    struct stat status;
    // The order matters: stat needs the resolved path, and status is filled only once stat
    // succeeds. A link to a folder passes, a plain file named "Data" does not.
    if (cDiskPath::ResolveForReading("Data", path) && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    {
        return true;
    }
    std::string text = "The data folder " + GetDataFolder() +
                       " is missing. Start Mandibo in the folder that holds its Data folder.";
    cMessageBox::ShowFatalError(text.c_str());
    return false;
}

bool cStartCheck::HasDisplay()
{
    std::string reason;
    if (cVideoDriver::CanOpenWindows(reason, true))
    {
        return true;
    }
    std::string text = "No display: " + reason + ". To run without showing anything, set SDL_VIDEODRIVER=offscreen.";
    cMessageBox::ShowFatalError(text.c_str());
    return false;
}

bool cStartCheck::Passes()
{
    return HasDataFolder() && HasDisplay();
}

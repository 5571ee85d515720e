#pragma once

// A lock on a whole open file, held by the open file itself (not by the process), which the
// system drops the moment the last descriptor of it closes, however its holder ends: a file
// being written marks itself so for as long as its writer runs.

// False where the file system keeps no locks.
bool Hold_File_Lock(int fd);

// Whether some open file of some process (this one's other open files included) holds a lock on
// the file. A lock nobody can test for is taken as held.
bool File_Lock_Held(int fd);

#pragma once
// A folder's entries flushed to its disk: after a rename, the new name is stored only
// once its folder is.
#include <QString>

namespace WholeFile {

// 0 once the folder's entries are on its disk, or where its file system keeps none to
// flush; otherwise the system's error (the folder could not be opened, or its disk
// reported a fault).
int FlushFolder(const QString &folder);

} // namespace WholeFile

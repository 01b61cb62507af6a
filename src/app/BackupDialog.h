#pragma once
// The Backup command's dialog, as the backups see it; the toolkit shows it.
#include <string>
#include <vector>

namespace qen {

enum class BackupChoice { Restore, Cancel, ExitWithoutSaving };

class BackupDialog {
public:
    virtual ~BackupDialog() = default;
    // `lines`: the paragraphs of explanation above the buttons.
    virtual BackupChoice ShowBackupDialog(const std::vector<std::string>& lines) = 0;
};

}  // namespace qen

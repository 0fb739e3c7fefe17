// The file chooser dialog's template name and control IDs (for the dialog and its tests).
#pragma once

namespace win::commdlg {

inline constexpr const char* kFileDialogTemplate = "CommonFileDialog";
inline constexpr int kFileNameLabelId = 1090;
inline constexpr int kFileNameEditId = 1152;
inline constexpr int kFileListId = 1120;
inline constexpr int kDirectoryLabelId = 1092;
inline constexpr int kDirectoryPathId = 1088;
inline constexpr int kDirectoryListId = 1121;
inline constexpr int kTypeLabelId = 1089;
inline constexpr int kTypeComboId = 1136;
inline constexpr int kPlacesLabelId = 1091;
inline constexpr int kPlacesComboId = 1137;

// Registers the template once (at the first chooser).
void RegisterFileDialogTemplate();

}  // namespace win::commdlg

// The File menu's document commands: New's empty document, Open, Open Template, Save, Save As and Close,
// and the folder each kind of file dialog remembers.
//
// There is always exactly one open document, edited in a working copy (document/file/working_copy.h):
// New, Close and every failed open end in an untitled document with the default page set; a successful
// open replaces the document; Save and Save As commit the working copy over the document file and keep
// it open under its (new) name. A failed save leaves the document modified, so that the save question
// of Exit, New, Open and Close counts it as a cancel.
#pragma once

#include <cstdint>

// FolderKind: each file dialog belongs to one kind, and each kind remembers its own folder.
inline constexpr int kFolderDocuments = 1;
inline constexpr int kFolderTexts = 2;
inline constexpr int kFolderPictures = 3;
inline constexpr int kFolderTemplates = 4;

// What was last opened: a document (128) or a template opened as a new document (133).
inline constexpr int kOpenedDocument = 128;
inline constexpr int kOpenedTemplate = 133;
int openedFileKind();

// 0, or the document engine's error code of the new working file.
int newUntitledDocument();
void resetToNewDocument();
int closeCurrentDocument();
// "*.IK?" (Open) or "*.IKT" (Open Template).
int runOpenDocumentDialog(const char* mask);
// 0 on success, 4 on failure (reported; the document is then untitled and empty, or as it was).
int openDocumentFile(const char* path);
// The IK.INI printer: driver name (+92), resolution (+212) and mode (+214) of the locked header.
void applyIniDriverToHeader(std::uint8_t* header);
int runSaveAsDialog();
int saveCurrentDocument();
// The folder of a kind made current and read back (at most 79 characters); "" for an unknown kind.
const char* getFileFolder(int kind);
void rememberFileFolder(int kind, const char* path);
// True when the DOS path names an existing file or folder (an empty path none).
bool fileExists(const char* path);
// The placeholder frames of a template just opened ask for their texts (Import Text).
void fillTemplateFrames();

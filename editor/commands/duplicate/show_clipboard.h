// Edit > Show Clipboard: what the clipboard holds, drawn in a dialog.
#pragma once

int runShowClipboardDialog();

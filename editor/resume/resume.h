// The restart after a hand-off: IK.LYT started with "@" and the path of the resume record it wrote before
// handing the machine to the print manager or the text-art editor. The working copy of the interrupted
// run is reopened in place, with its page, view, printer and modified state; the record is deleted; an
// image the text-art editor saved is placed on the page.
//
// What the restart keeps true:
//  1. A record that is short, lacks its signature or names a working copy outside the temporary folder
//     is refused with message 657 and nothing is deleted: neither the record nor the file it names.
//  2. A refused or failed resume leaves the empty untitled document of the start-up.
#pragma once

// 0 when resumed; 1 no record (or a refused one); else the failing check's or open's code.
int resumeAfterHandoff(const char* path);

// The record's path made complete: used as it is when its second character is ":", else in the program
// folder; "" when it does not fit 80 bytes.
const char* completeResumePath(const char* path);

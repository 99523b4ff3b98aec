// The system message box: an error box with one OK button, owned by no window.
#pragma once

// Shows text with caption and waits for OK. With ORVELLE_MSGBOX=stderr, or when no display can show a box,
// writes "caption: text" to standard error instead and returns at once.
void SYS_MessageBox(const char *text, const char *caption);

// The identifiers of the window's controls, menu items and resources, shared by the resource
// script, the window and the tests that drive it.
#pragma once

#define KELPO_ICON 1
#define KELPO_MENU 100
#define KELPO_LOGO_BITMAP 101
#define KELPO_UP_ARROWS_BITMAP 102
#define KELPO_DOWN_ARROWS_BITMAP 103

#define ID_LABEL1 200
#define ID_LABEL2 201
#define ID_LOGO 202
#define ID_UPARRERS 203
#define ID_DNARRERS 204
#define ID_SEEDFILE 205
#define ID_SEEDBUTTON 206
#define ID_TRANSFERBUTTON 207
#define ID_NEWFILE 208
#define ID_CONVERTBUTTON 209
#define ID_EXITBUTTON 210
#define ID_FUNCTIONGROUP 211
#define ID_ENCODEITEM 212
#define ID_DECODEITEM 213
#define ID_DIFFFILE 214
#define ID_DIFFERENCEBUTTON 215
#define ID_PANEL1 216
#define ID_ORIGINALSEED 217
#define ID_LABEL3 218
#define ID_PROGRESSBAR1 219

#define ID_INSTRUCTIONS1 300
#define ID_ABOUT1 301

// The window class of the main window, by which a test finds it.
#define KELPO_WINDOW_CLASS L"TForm1"

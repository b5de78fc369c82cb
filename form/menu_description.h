// The window's menu: one menu, Help, and its items, each a command of the form's of its name and
// the caption it shows. Only preprocessor lists, so that the Windows resources (made through the
// resource compiler's preprocessor) are made from it as the description is.
#pragma once

#define KELPO_MENU_BAR_NAME "MainMenu1"
#define KELPO_HELP_MENU_NAME "Help1"
// The letter after & is the menu's mnemonic: Alt and it open the menu.
#define KELPO_HELP_MENU_CAPTION "&Help"
#define KELPO_HELP_MENU_ITEMS(ITEM)                                                              \
    ITEM(Instructions1, "Introduction")                                                          \
    ITEM(About1, "About Quillmesh")

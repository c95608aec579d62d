/*
 * Searches the build-time tables linearly by number; the first match wins, and callers get
 * pointers to static text or entries, never copies to free.
 */
#include "desktop/DialogTemplate.h"

#include "res/Quorvel.rc.h" // kDialogTemplates and kStringTable, made by tools/rc-templates

const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate& dialog : kDialogTemplates)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

const char* LoadResourceString(int id)
{
    for (const StringResource& string : kStringTable)
        if (string.id == id)
            return string.text;
    return "";
}

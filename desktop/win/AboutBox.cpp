/*
 * Ties the IDD_ABOUT template to CDialog, whose behaviour it keeps unchanged.
 */
#include "desktop/win/AboutBox.h"

#include "res/resource.h"

CAboutBox::CAboutBox()
    : CDialog(IDD_ABOUT)
{
}

/*
 * Picks the help anchor by template id; an unknown id is no error.
 */
#include "desktop/HelpTopics.h"

#include "res/resource.h"

std::string_view HelpTopicAnchor(int templateId)
{
    switch (templateId) {
    case IDD_MAIN:
        return "main-dialog";
    case IDD_ABOUT:
        return "about-box";
    default:
        return {};
    }
}

#include "codeeditorresources.h"

#include <QtCore/QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's global
// initializer. Calling it also makes the linker keep the resource object.
void ensureCodeEditorResources()
{
    static bool const registered = [] {
        Q_INIT_RESOURCE(gridlark_codeeditor);
        return true;
    }();
    (void)registered;
}

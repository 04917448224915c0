#pragma once

// Registers the resources of the code editor (the style schemes under
// ":/themes/" and the keyword list under ":/languages/") with Qt's resource
// system. Cheap after the first call; GUI thread.
void ensureCodeEditorResources();

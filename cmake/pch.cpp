// An empty translation unit: it compiles a precompiled header once, and it is
// the one source of a library whose contents are generated (the resources).

// The editor's widgets arrive with the main window; this keeps the library
// target in place for the start-up code to link.

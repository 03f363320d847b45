// Compiled by tst_wrongway_include, which passes only when this file fails to compile: the image
// core stands below the windows and the application, so the main window's state is out of its
// reach.
#include "app/module1.h"

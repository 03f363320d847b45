tavik_test(NAME tst_splash SOURCES tst_splash.cpp LIBS tavik_ui tavik_sim)

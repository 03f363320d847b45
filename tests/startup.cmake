tavik_test(NAME tst_splash SOURCES tst_splash.cpp LIBS tavik_app tavik_sim)

tavik_test(NAME tst_registerwindows SOURCES tst_registerwindows.cpp regwindowfixture.h
    LIBS tavik_ui tavik_sim)

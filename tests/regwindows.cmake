tavik_test(NAME tst_registerwindows SOURCES tst_registerwindows.cpp regwindowfixture.h
    LIBS tavik_app tavik_sim)
tavik_test(NAME tst_form6 SOURCES tst_form6.cpp files.h regwindowfixture.h LIBS tavik_app tavik_sim)
tavik_test(NAME tst_keyboard SOURCES tst_keyboard.cpp regwindowfixture.h bmpfixture.h files.h
    LIBS tavik_app tavik_sim)
tavik_test(NAME tst_accessibility SOURCES tst_accessibility.cpp regwindowfixture.h
    LIBS tavik_app tavik_sim)

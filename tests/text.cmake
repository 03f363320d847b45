tavik_test(NAME tst_textencoder SOURCES tst_textencoder.cpp)
tavik_test(NAME tst_textexchange SOURCES tst_textexchange.cpp linkfixture.h LIBS tavik_sim)
tavik_test(NAME tst_textpty SOURCES tst_textpty.cpp ctlrun.h simprocess.h)
tavik_test(NAME tst_form5 SOURCES tst_form5.cpp regwindowfixture.h LIBS tavik_app tavik_sim)

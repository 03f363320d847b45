tavik_test(NAME tst_modulemodel SOURCES tst_modulemodel.cpp modelfixture.h LIBS tavik_sim)
tavik_test(NAME tst_simdisplay SOURCES tst_simdisplay.cpp modelfixture.h screenfixture.h
    LIBS tavik_sim)
tavik_test(NAME tst_simpty SOURCES tst_simpty.cpp ctlrun.h simprocess.h LIBS Qt6::SerialPort)
add_dependencies(tst_simpty tavik-sim)
tavik_test(NAME tst_simscreen
    SOURCES tst_simscreen.cpp bmpfixture.h files.h linkfixture.h screenfixture.h simprocess.h
    LIBS tavik_sim)

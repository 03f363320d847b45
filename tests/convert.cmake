tavik_test(NAME tst_convert SOURCES tst_convert.cpp ctlrun.h LIBS tavik_convert)

tavik_test(NAME tst_regmap SOURCES tst_regmap.cpp)
tavik_test(NAME tst_regexchange SOURCES tst_regexchange.cpp linkfixture.h LIBS tavik_sim)
tavik_test(NAME tst_regfile SOURCES tst_regfile.cpp filesizelimit.h linkfixture.h regfixture.h LIBS tavik_sim)
tavik_test(NAME tst_regctl SOURCES tst_regctl.cpp ctlrun.h regfixture.h simprocess.h)

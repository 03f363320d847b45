tavik_test(NAME tst_form1 SOURCES tst_form1.cpp LIBS tavik_app tavik_sim)
target_compile_definitions(tst_form1 PRIVATE TAVIK_PROJECT_VERSION="${PROJECT_VERSION}")

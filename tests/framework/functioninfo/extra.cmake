# A call through a derived-class member pointer to a member of a second base class is well
# defined, but GCC's vptr check reports it: it checks the adjusted object against the derived
# class. The registry binds such members (base-class members registered under the derived
# class), so that check is left out here.
if(BRIO_SANITIZE)
  target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
  set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endif()

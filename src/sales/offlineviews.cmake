# The sync panel of the billing screen. Included by this folder's CMakeLists.txt after views/.
if(TARGET velmo_sales_views)
  target_sources(velmo_sales_views PRIVATE views/offlinesyncpanel.h views/offlinesyncpanel.cpp)
endif()

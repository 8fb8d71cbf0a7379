# The counter's offline store, the copy of its stock and people, and the queue of bills made while
# the server cannot be reached. Included by this folder's CMakeLists.txt.

target_sources(velmo_sales PRIVATE
  offline/offlinestore.h offline/offlinestore.cpp
  offline/offlinedbservice.h offline/offlinedbservice.cpp
  offline/networkstatusservice.h offline/networkstatusservice.cpp
  offline/syncqueueservice.h offline/syncqueueservice.cpp
  offline/offlinecacheservice.h offline/offlinecacheservice.cpp
  offline/offlinecounter.h offline/offlinecounter.cpp
)
target_link_libraries(velmo_sales PUBLIC Qt6::Sql)

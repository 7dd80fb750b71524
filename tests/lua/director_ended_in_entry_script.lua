-- The entry script ends the Director and runs the frame that ends it: the
-- main view goes with it (a view made by the script besides it), and the
-- launch must not touch it afterwards.
cc.GLViewImpl:create("spare")
local director = cc.Director:getInstance()
director:mainLoop(1 / 60)
director:endToLua()
director:mainLoop(1 / 60)

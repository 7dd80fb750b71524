-- The entry script asks the Director to end; it ends in the run's first
-- frame, and the run ends with it instead of waiting for frames that no
-- Director draws.
cc.Director:getInstance():endToLua()
